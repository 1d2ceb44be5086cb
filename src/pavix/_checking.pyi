# Written from pavix/_checking.py by scripts/generate_stubs.py.
# Do not edit.

class Parameter:
    pass

class Enumeration:
    pass

ANY: tuple[None | str, ...]

TEXT: tuple[str | type, ...]

TEXT_OR_NONE: tuple[str | type, ...]

PATH: tuple[None | str, ...]

PATH_OR_NONE: tuple[None | str, ...]

PATH_MAPPING: tuple[str, ...]

PATH_MAPPING_OR_NONE: tuple[str, ...]

PACKAGE_SOURCE: tuple[str | tuple, ...]

PACKAGE_SOURCE_OR_NONE: tuple[str | tuple, ...]

PACKAGE_OUTPUT: tuple[str | tuple, ...]

PAGE_SOURCE: tuple[str | tuple, ...]

TEXT_OR_STREAM: tuple[str | tuple, ...]

PATH_OBJECT: tuple[str | tuple, ...]

BOOL: tuple[str | type, ...]

STORED_TEXT: tuple[None | str, ...]

STORED_TEXT_OR_NONE: tuple[None | str, ...]

LOCALES: tuple[None | str, ...]

TUPLE_OR_NONE: tuple[str | type, ...]

BYTES: tuple[str | type, ...]

INTEGER: tuple[None | str, ...]

MAPPING: tuple[str, ...]

MAPPING_OR_NONE: tuple[str, ...]

OFFICE_OPTIONS_OR_NONE: tuple[str, ...]

TMX_PARALLEL_OPTIONS_OR_NONE: tuple[str, ...]

DOCUMENT: tuple[str, ...]

TUPLE: tuple[str | type, ...]

DICT: tuple[str | type, ...]

INT_INSTANCE: tuple[str | type, ...]

PATH_OBJECT_OR_NONE: tuple[str | tuple, ...]

OFFICE_EXPORT_OPTIONS_OR_NONE: tuple[str, ...]

def member_of(cls): ...
def member_or_text(cls): ...
def instance_of(cls): ...
def instance_or_none(cls, expected=None): ...
def positional(name, check=..., default=...): ...
def keyword(name, check=..., default=...): ...
def bounded(kind, lowest, highest, above, beyond): ...
def refused_as(check, row, name): ...
def check_of(check, names, pipeline, name): ...
def checkers(rows, prefix="", naming="call"): ...
