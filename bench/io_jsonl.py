"""Writing the JSONL unit stream: pavix's unit encoder beside json.dumps per unit.

Rows, all in one run over the same 200,000 units:
1. One line per unit with the default context (id, source, target): the native encoder
   behind write_pavix_json_stream, called once per batch of 256 units as the writer does and
   once per unit as it did before, beside json.dumps of a dict per unit.
2. The same with every context (records made JSON-able, nested records, comments, tags).
3. write_pavix_json_stream end to end (batches on worker threads, atomic output) beside an
   asyncio loop that writes json.dumps lines to a file. The readers that feed it in the
   product (format detection, import pipeline) are replaced by an in-memory unit stream
   here, so the row measures the writer alone.
Each row's ways alternate, the order reversed every other round, three rounds, the collector
paused; printed: the median and range of each and the ratio of the medians.
"""

import asyncio
import dataclasses
import enum
import json
import statistics
import sys
import tempfile
import types
from pathlib import Path

from _measured_run import alternating_rounds, comparison_line, machine_load, sized, timed

from pavix._formats.jsonl import writer as jsonl_writer
from pavix.data.structure import Comment, Data, Meta, Plural, PluralCategory, TranslationStatus
from pavix.io.stream_json import DEFAULT_JSON_CONTEXT, PavixJsonContext, write_pavix_json_stream

COUNT = sized(200_000, 500)
ROUNDS = sized(3, 1)


def make_units():
    return [
        (
            f"unit-{i}",
            Data(
                source=f"Open the file report-{i}.txt in the editor \u00e9",
                target=None if i % 3 == 0 else f"Ouvrez le fichier report-{i}.txt",
                plural=Plural(variant="one", count=1, category=PluralCategory.ONE)
                if i % 5 == 0
                else None,
                meta=Meta(usage_count=i, created="2024-01-02"),
                status=TranslationStatus.TRANSLATED,
                comments=[Comment(context="File menu")],
                extensions={"x-line": str(i)},
            ),
        )
        for i in range(COUNT)
    ]


def jsonable(value):
    if dataclasses.is_dataclass(value) and not isinstance(value, type):
        return {f.name: jsonable(getattr(value, f.name)) for f in dataclasses.fields(value)}
    if isinstance(value, enum.Enum):
        return value.value
    if isinstance(value, list):
        return [jsonable(v) for v in value]
    if isinstance(value, dict):
        return {str(k): jsonable(v) for k, v in value.items()}
    return value


def dumps_line(unit_id, data, keys):
    record = {"id": unit_id}
    for key in keys:
        value = getattr(data, key)
        record[key] = value if key in ("source", "target", "status") else jsonable(value)
    return json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n"


def row(label, ours, theirs):
    """``ours``: a callable, or a dict of labelled callables, alternating with ``theirs``
    (the order reversed every other round). The collector is paused while timing: the
    200,000 units held by the benchmark would otherwise be walked again and again, for either
    side, and drown the encoding itself."""
    variants = ours if isinstance(ours, dict) else {"": ours}
    ways = {f"pavix{name}": timed(function, True) for name, function in variants.items()}
    ways["json.dumps"] = timed(theirs, True)
    seconds = alternating_rounds(ways, ROUNDS)
    for name in variants:
        ours_seconds = seconds[f"pavix{name}"]
        rate = COUNT / statistics.median(ours_seconds) / 1e3
        line = comparison_line(
            f"{label}{name}",
            ours_seconds,
            seconds["json.dumps"],
            "json.dumps",
            scale=1e3,
            unit="ms",
        )
        print(f"{line}; {rate:.0f}k units/s; {machine_load()}", flush=True)


def batches(units, size=jsonl_writer._WRITE_BATCH_SIZE):
    return [units[start : start + size] for start in range(0, len(units), size)]


class MemoryUnits:
    def __init__(self, units):
        self.units = iter(units)

    def __aiter__(self):
        return self

    async def __anext__(self):
        try:
            return next(self.units)
        except StopIteration:
            raise StopAsyncIteration from None

    async def aclose(self):
        pass


def install_memory_reader(units):
    """The writer takes ``units`` where it would read its input file: the file's format is
    not looked for, and its units come from memory."""

    class Format(enum.StrEnum):
        TMX = "tmx"
        OTHER = "other"

    detection = types.ModuleType("pavix.format_detection")
    detection.PavixInputFormat = Format
    detection.detect_format = lambda path: Format.OTHER
    sys.modules["pavix.format_detection"] = detection
    jsonl_writer._stream_units = lambda *arguments: MemoryUnits(units)


def main():
    units = make_units()
    default_keys = [c.value for c in DEFAULT_JSON_CONTEXT]
    every = tuple(PavixJsonContext)
    every_keys = [c.value for c in every]
    encode = jsonl_writer._encode_record
    encode_batch = jsonl_writer._encode_records
    unit_batches = batches(units)
    for label, context, keys in (
        ("default context, encoding", DEFAULT_JSON_CONTEXT, default_keys),
        ("every context, encoding", every, every_keys),
    ):
        row(
            label,
            {
                " a batch per call": lambda context=context: [
                    encode_batch(batch, context) for batch in unit_batches
                ],
                " a unit per call (before)": lambda context=context: [
                    encode(u, d, context) for u, d in units
                ],
            },
            lambda keys=keys: [dumps_line(u, d, keys) for u, d in units],
        )
    install_memory_reader(units)
    with tempfile.TemporaryDirectory() as directory:
        ours_path = Path(directory) / "ours.jsonl"
        theirs_path = Path(directory) / "theirs.jsonl"

        async def user_loop():
            with open(theirs_path, "w", encoding="utf-8", newline="\n") as out:
                async for unit_id, data in MemoryUnits(units):
                    out.write(dumps_line(unit_id, data, default_keys))

        row(
            "write_pavix_json_stream end to end, default context",
            lambda: asyncio.run(write_pavix_json_stream(Path(directory) / "in.po", ours_path)),
            lambda: asyncio.run(user_loop()),
        )
        assert ours_path.read_bytes() == theirs_path.read_bytes()


if __name__ == "__main__":
    main()
