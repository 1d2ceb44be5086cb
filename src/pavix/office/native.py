"""Re-exports ``pavix._formats._shared.office.native`` under its public path."""

from pavix._formats._shared.office.native import NativeOfficeItems as NativeOfficeItems
from pavix._formats._shared.office.native import (
    attach_native_office_items as attach_native_office_items,
)

__all__ = [
    "NativeOfficeItems",
    "attach_native_office_items",
]
