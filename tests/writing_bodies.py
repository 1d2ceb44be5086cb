"""Recording stand-ins for the formats' writing and regeneration bodies, which every public
write and regeneration function calls by name once it has checked its arguments.

A run is noted as ``(name, (), keywords)``: ``write_<format>`` or ``regen_<format>``, with
"_async" where the body ran on a worker (it was handed a cancellation token), and the
keywords as the public function's caller gave them: the sheet export options record spread
back into its fields, the Office reinsertion's output and source under the writer's names.
"""

import importlib

from pavix._formats._shared.office import backend

WRITER_BODIES = ("csv", "xlsx", "tmx", "xliff", "html", "po", "json_i18n", "pavix", "idml")
REGENERATION_BODIES = ("po", "xliff", "tmx", "csv", "json_i18n", "xlsx")
# The sheet import options a tabular regeneration hands its body as one record.
SHEET_IMPORT = (
    "header_mode",
    "include_header_as_data",
    "source_column",
    "target_column",
    "target_columns",
    "id_column",
    "status_column",
    "comment_column",
    "sheet_name",
    "sheet_index",
    "preserve_extra_columns",
    "strict_language_headers",
)
SHEET_EXPORT = (
    "header_style",
    "write_header",
    "source_column_name",
    "target_column_name",
    "include_id",
    "include_status",
    "include_comment",
    "include_target",
    "column_order",
)


def _renamed(kwargs, **names):
    """``kwargs`` in their order, each key of ``names`` under its new name (None drops it)."""
    renamed = {}
    for key, value in kwargs.items():
        key = names.get(key, key)
        if key is not None:
            renamed[key] = value
    return renamed


def _spread(kwargs):
    options = kwargs.get("options")
    if options is None or not all(hasattr(options, field) for field in SHEET_EXPORT):
        return kwargs
    spread = {}
    for key, value in kwargs.items():
        if key == "options":
            spread.update({field: getattr(options, field) for field in SHEET_EXPORT})
        else:
            spread[key] = value
    return spread


def _office_call(kwargs, *, awaitable):
    file_format = kwargs["file_format"]
    regeneration = "_refuse_unplaced" in kwargs or "refuse_unplaced" in kwargs
    source = "source_" + file_format
    named = _renamed(
        kwargs,
        file_format=None,
        _refuse_unplaced=None,
        refuse_unplaced=None,
        output="filepath",
        source_document=source,
        source=source,
    )
    kind = "regen_" if regeneration else "write_"
    return (kind + file_format + ("_async" if awaitable else ""), (), named)


def record_bodies(monkeypatch, office_answer):
    """Puts the recorder in place of every body; returns the list of runs. The Office
    reinsertion answers ``office_answer(name)``, the other bodies None, as the real ones do."""
    calls = []

    def install(owner, attribute, name):
        def double(*, cancellation, **kwargs):
            twin = "" if cancellation is None else "_async"
            calls.append((name + twin, (), _spread(kwargs)))

        monkeypatch.setattr(owner, attribute, double)

    for fmt in WRITER_BODIES:
        install(importlib.import_module(f"pavix._formats.{fmt}.writer"), "_export", "write_" + fmt)
    for fmt in REGENERATION_BODIES:
        module = importlib.import_module(f"pavix._formats.{fmt}.regen")
        install(module, f"_regen_{fmt}", "regen_" + fmt)

    def reinsert(**kwargs):
        calls.append(_office_call(kwargs, awaitable=False))
        return office_answer(calls[-1][0])

    async def reinsert_async(**kwargs):
        calls.append(_office_call(kwargs, awaitable=True))
        return office_answer(calls[-1][0])

    monkeypatch.setattr(backend._BACKEND, "reinsert_unchecked", reinsert)
    monkeypatch.setattr(backend, "_reinsert_unchecked_async", reinsert_async)
    return calls
