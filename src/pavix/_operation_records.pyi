# Written from pavix/_operation_records.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._checking import Parameter as Parameter

ENUMERATIONS: dict

class OperationRecord:
    def checker_as(self, prefix, first): ...
    def public_row(self, public_name): ...

def signature(parameters, keywords, names=..., *, pipeline=False, made=None): ...
def default_value(default): ...

RECORDS: dict

READINGS: dict

WRITINGS: dict

OUTPUT_SUFFIXES: dict

PROJECTION_TAIL: tuple[Parameter, ...]

ROWS_OF_FILE: tuple[Parameter, ...]

FILE_ROWS: tuple[Parameter, ...]

CONVERSIONS: tuple[tuple, ...]

FACADE: dict

def facade_searches(): ...
def checkers(*names): ...
def office_checkers(): ...
def office_reinsertion(*args: Any, **kwargs: Any) -> Any: ...
def conversion_rows(module_name, *, awaitable=False): ...
def writing_checkers(home): ...
