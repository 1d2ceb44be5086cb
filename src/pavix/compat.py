"""The string enumeration every enumeration of the package derives from."""

import enum

from pavix.pavixcore import records as _records


class StrEnum(str, enum.Enum):  # noqa: UP042 - the str base must come first
    """An enumeration whose members are strings; a member's text form is its value."""

    def __str__(self) -> str:
        value = self._value_
        if not isinstance(value, str):
            _records.expect(value, str, "str")  # raises the package's type error
        return value
