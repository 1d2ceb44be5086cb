"""The awaitable of an asynchronous member of ``pavix.exporters.async_``: arguments checked
at the call, the exporter awaited when the awaitable runs."""

import importlib
from typing import Any

from pavix._coroutine_function import coroutine_function as coroutine_function
from pavix._error_table import ErrorCode, make_error
from pavix._writing.arguments import checked_call as _checked_call

_OFFICE_RESULT = "pavix.office.models.OfficeExportResult"


async def _finish(started: Any, office: bool) -> Any:
    result = await started
    if not office:
        return None
    models = importlib.import_module("pavix.office.models")
    if not isinstance(result, models.OfficeExportResult):
        raise make_error(ErrorCode.office_result_expected, _OFFICE_RESULT, type(result).__name__)
    return result


def awaiting(exporter: Any, arguments: dict[str, Any], *, office: bool = False) -> Any:
    """A coroutine awaiting ``exporter`` with the checked ``arguments`` (a ``locals()``);
    the exporter is called at once, so that it checks its own arguments at the call."""
    positional, keywords = _checked_call(arguments)
    return _finish(exporter(*positional, **keywords), office)
