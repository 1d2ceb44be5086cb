"""Recording stand-ins for the formats' writing and regeneration bodies, which every public
write and regeneration function calls by name once it has checked its arguments.

A run is noted as ``(name, (), keywords)``: ``write_<format>`` (``write_xliff_targets``,
``write_tmx_from_json``: the writer's name after "export_") or ``regen_<format>``, with
"_async" where the body ran on a worker (it was handed a cancellation token), and the
keywords as the public function's caller gave them: the sheet export options record spread
back into its fields, the Office reinsertion's output and source under the writer's names.
"""

import importlib

from pavix import _operations
from pavix._formats._shared.office import backend

# The writers that run a body of their own (the Office ones are reinserted), as (name of their
# runs, their writer module's format, the body), and the formats whose regeneration module
# runs its own: read off the rows.
WRITER_BODIES = tuple(
    (
        row["exporter"].removeprefix("export_"),
        row["exports"]["package"] or row["exporter"].removeprefix("export_"),
        row["exports"]["body"],
    )
    for row in (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)
    if row["exports"] and not row["office"]
)
REGENERATION_BODIES = tuple(row["name"] for row in _operations.REGENERATORS if row["body"])
# The sheet import options a tabular regeneration hands its body as one record, and the sheet
# export options a tabular writer does.
SHEET_IMPORT = _operations.TABULAR_IMPORT_FIELDS
SHEET_EXPORT = _operations.SHEET_EXPORT_FIELDS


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

    for name, fmt, body in WRITER_BODIES:
        install(importlib.import_module(f"pavix._formats.{fmt}.writer"), body, "write_" + name)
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
