# Written from pavix/office/native.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.native import NativeOfficeItems as NativeOfficeItems
from pavix._formats._shared.office.native import (
    attach_native_office_items as attach_native_office_items,
)

__all__ = ["NativeOfficeItems", "attach_native_office_items"]
