"""pavix: localisation toolkit.

Public names are resolved on first access (``pavix._api``), so importing the package loads
no extension and no reader.
"""

# _model_doors fills the document model's doors to the readers and writers before any module
# of the model can load (each lookup imports its module at its first call).
from pavix import _api, _model_doors  # noqa: F401


def __getattr__(name):
    # The facade class is the package's own name; the lookup of the rest is the table's.
    # Lazy: importing the package loads neither.
    if name == "Pavix":
        from pavix.logic import Pavix

        globals()[name] = Pavix  # kept, so the lookup happens once
        return Pavix
    return _api.get_attribute(name)


__getattr__.lazy_names = _api.SERVED_NAMES


def __dir__():
    return _api.public_dir()
