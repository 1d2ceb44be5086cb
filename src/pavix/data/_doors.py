"""The document model's two doors to the reading and writing side, filled by that side.

A document's ``export`` and ``regen`` methods bind the functions of the module ``writing()``
gives (every format's writing and regeneration functions by public name), and
``iter_file_rows`` takes the road of the module ``file_rows()`` gives. The model imports
neither: ``pavix._model_doors`` fills both doors while the package ``pavix`` is imported,
which the interpreter does before any module of the model loads, so no document and no call
can find them empty, and no import leads from the model back to the readers and writers
that build its documents. Each filled lookup imports its module at its first call.
"""

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Callable
    from types import ModuleType

# Annotations in quotes: the package loads this module, and no typing with it.
_writing: "Callable[[], ModuleType]"
_file_rows: "Callable[[], ModuleType]"


def fill(*, writing: "Callable[[], ModuleType]", file_rows: "Callable[[], ModuleType]") -> None:
    """Sets the lookups of the writing functions' module and of the file rows' module."""
    global _writing, _file_rows
    _writing, _file_rows = writing, file_rows


def writing() -> "ModuleType":
    """The module of every format's writing and regeneration functions by public name."""
    return _writing()


def file_rows() -> "ModuleType":
    """The module of a file's flat rows and of their checker."""
    return _file_rows()
