"""The argument checks of the writing side: the native checkers of every format's write and
regeneration functions, made from the check column of their rows of ``pavix._operations``."""

import os

from pavix import _checking, _operation_records, _operations
from pavix.data.structure import BaseStructure, StreamingStructure

_OFFICE_OPTIONS = "pavix.office.options.OfficeExportOptions or None"


# The checks only the writing functions' rows name, as (check, expected, accepted) of the
# native checker (pavix._checking describes the checks); the rest are pavix._checking's.
_WRITING_CHECKS = {
    "DOCUMENT": ("document", "", (BaseStructure, StreamingStructure)),
    "TUPLE": ("instance", "tuple", tuple),
    "DICT": ("instance", "dict", dict),
    "INT_INSTANCE": ("instance", "int", int),
    "PATH_OBJECT_OR_NONE": (
        "instance_or_none",
        "str, os.PathLike or None",
        (str, os.PathLike),
    ),
    # Read when checked: the Office side is large, and a module standing in for it in
    # sys.modules serves.
    "OFFICE_EXPORT_OPTIONS_OR_NONE": (
        "instance_or_none",
        _OFFICE_OPTIONS,
        "pavix.office.options:OfficeExportOptions",
    ),
}


def native_check(check, name=""):
    """The native checker's (check, expected, accepted) of a writing row's check of the
    argument ``name``, made as every row's is (``pavix._checking``), with the writing side's own
    checks beside its."""
    return _checking.check_of(check, _WRITING_CHECKS, False, name)


def checkers(prefix, rows, *, named=None):
    """The native checkers of writing ``rows`` (rows of ``pavix._operations``), as attributes
    named after the rows (``named`` maps another name to the row it checks): each checks the
    arguments by the check column of the row's parameters and returns them in order; a refused
    one is named with ``prefix`` and the name ("exporters.export_po(): argument 'x': ...")
    unless the call names the path it was made by (``pavix.pavixcore.api.call_as``)."""

    by_name = {row["name"]: row for row in rows}
    by_name.update({name: by_name[row] for name, row in (named or {}).items()})
    return _checking.checkers(
        [
            (
                name,
                "",
                "",
                _operation_records.signature(row["parameters"], row["options"], _WRITING_CHECKS),
            )
            for name, row in by_name.items()
        ],
        prefix,
    )


def exporter_checkers(*formats):
    """The checkers of the exporters ``export_<format>`` of ``formats`` and of their
    asynchronous twins where they have one (attributes ``<format>`` and ``<format>_async``),
    each made from the writer row its exporter forms come from; a refusal is named with the
    exporter's own path, in the module of the first format ("exporters.tmx.export_tmx():
    argument 'x': ..."), where a call not made through another public path comes from."""
    writers = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)
    rows = [
        {**row, "name": fmt}
        for fmt in formats
        for row in writers
        if row["exporter"] == "export_" + fmt and row["exports"]
    ]
    twins = {row["name"] + "_async": row["name"] for row in rows if row["exports"]["async_doc"]}
    return checkers(f"exporters.{formats[0]}.export_", rows, named=twins)


def regeneration_checkers(name):
    """The checkers of ``regen_<name>`` and its awaitable twin (attributes ``<name>`` and
    ``<name>_async``), made from the regeneration row ``name``; a refusal is named with the
    function's own path ("exporters.regen.regen_po(): argument 'x': ...")."""
    [row] = [row for row in _operations.REGENERATORS if row["name"] == name]
    return checkers("exporters.regen.regen_", [row], named={name + "_async": name})
