"""The speed table of the open work, every row measured for two installs in one run.

``python table.py --baseline /path/to/before/.venv/bin/python`` measures each row with the
baseline interpreter ("before") and with ``--current`` ("after", by default the interpreter
running this script), beside the same peer. Each round runs the peer, the baseline and the
current install once each, in turn, the order reversed every other round, every run a fresh
interpreter; a row's ratio is taken within each round (peer ÷ pavix: above 1 is pavix faster)
and printed as its median and range over ``--rounds`` rounds (default 5, the fewest it
takes): the ratio of wall seconds and, beside it, the ratio of CPU seconds of all the
process's threads (which moves far less with the machine's load than wall time), and the load
averages when the row started and ended, since the machine is shared. Every import row is
measured again with the placeholder projection off (``runtime_placeholders=False,
inline_placeholders=False``), its own row beside it: what the placeholders cost is the
difference; and again as a user's default call makes it, the progress bar on (every other
row imports with ``progress=False``): what the bar costs is that difference.

The ways are those of the benchmarks that own each row, run as their own children:
import_walk_collect.py (the walk reading every tag, collector on ÷ paused, timed alone; and
import + the walk of the texts, then of the texts and tags, beside the peer + the same walk,
with the RSS after the walk of each side), tabular_peers.py (imports beside the fastest
peer, and the JSON i18n writer beside json.dump), importers.py (the large PO import beside
polib) and public_startup.py (`import pavix.parse` and the whole-process first call of a small
file beside the peer's whole process, and where valgrind is installed the same calls in
instructions). Their variables size the inputs as they do there.
``--rows`` keeps the rows whose name holds one of the given words, ``--walk-formats`` the
walk rows of the given formats.
"""

import argparse
import itertools
import os
import shutil
import statistics
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import import_walk_collect  # noqa: E402
import importers  # noqa: E402
import public_startup  # noqa: E402
import tabular_peers  # noqa: E402
from _measured_run import (  # noqa: E402
    SMOKE,
    alternating_rounds,
    child_result,
    round_order,
    round_ratios,
    shown,
    sized,
)

HERE = Path(__file__).resolve().parent
ALL_WALK_FORMATS = ("po", "tmx", "xliff", "json_i18n", "csv", "xlsx", "html")
# The formats of the walk rows (``--walk-formats``), all by default, each walked after an
# import with the placeholders on and then off (only on with ``--walks-placeholders-on``).
WALK_FORMATS = list(ALL_WALK_FORMATS)
WALK_SUFFIXES = ["", import_walk_collect.PLACEHOLDERS_OFF]
IMPORT_KINDS = ("json_i18n", "csv", "xlsx", "html", "xliff", "tmx")
# The XML imports again on real, indented files of the same size: input kind, reader.
REAL_IMPORTS = {"xliff_real": "xliff", "tmx_real": "tmx"}


@dataclass
class Cell:
    """One figure of the table. ``ours(python)`` runs pavix under ``python``: a child's result
    (its wall ``seconds``, its ``cpu_seconds`` and for some its ``rss_mb``), or with no
    ``peer`` the figure itself; ``peer()`` the peer's result."""

    label: str
    ours: object
    peer: object = None
    unit: str = "x"


def ratios_of(ours: list[dict], peer: list[dict], key: str) -> list[float]:
    return round_ratios([r[key] for r in ours], [r[key] for r in peer])


def rounds_of(cell: Cell, baseline: str, current: str, rounds: int) -> tuple[list, list]:
    """The figure of each round for the baseline and the current install. A cell with a peer
    gives per round the wall ratio, the CPU ratio and, with ``unit="x+rss"``, pavix's RSS and
    the peer's."""
    ways = {"before": lambda: cell.ours(baseline), "after": lambda: cell.ours(current)}
    if cell.peer is not None:
        ways["peer"] = cell.peer
    results = alternating_rounds(ways, rounds)
    if cell.peer is None:
        return results["before"], results["after"]
    peer = results["peer"]
    if cell.unit == "x-one":
        return round_ratios(results["before"], peer), round_ratios(results["after"], peer)

    def figures(ours: list[dict]) -> list[tuple]:
        wall = ratios_of(ours, peer, "seconds")
        cpu = ratios_of(ours, peer, "cpu_seconds")
        if cell.unit != "x+rss":
            return list(zip(wall, cpu, strict=True))
        return [
            (w, c, r["rss_mb"], p["rss_mb"])
            for w, c, r, p in zip(wall, cpu, ours, peer, strict=True)
        ]

    return figures(results["before"]), figures(results["after"])


def ratio_text(values: list[float]) -> str:
    return f"{statistics.median(values):.2f}x [{min(values):.2f}-{max(values):.2f}]"


def figure(values: list, unit: str) -> str:
    """The median and range of a cell's figures: milliseconds, a ratio, or the wall and CPU
    ratios (with the median RSS of pavix and of the peer)."""
    if unit == "ms":
        return shown(values, 1e3, "ms")
    if unit in ("ratio", "x-one"):
        return ratio_text(values)
    text = (
        f"wall {ratio_text([value[0] for value in values])}, "
        f"CPU {ratio_text([value[1] for value in values])}"
    )
    if unit == "x+rss":
        rss, peer_rss = (statistics.median(value[i] for value in values) for i in (2, 3))
        text += f", RSS {rss:.0f} MB vs {peer_rss:.0f} MB"
    return text


def load_now() -> str:
    return "/".join(f"{value:.1f}" for value in os.getloadavg())


# ---- the ways of each row, each a child of the script that owns it --------------------------


def walk_child(python: str, fmt: str, way: str, path: Path) -> dict:
    return child_result(python, import_walk_collect.__file__, fmt, way, path)


def walk_collector_share(fmt: str, path: Path):
    """The walk reading every tag, timed alone: collector on ÷ paused, run back to back, the
    pair's order reversed at every call so that neither way always runs on a warmer machine."""
    on_way, paused_way = import_walk_collect.PAVIX_WAYS[1:]
    calls = itertools.count()

    def ours(python):
        seconds = {}
        for way in round_order([on_way, paused_way], next(calls)):
            seconds[way] = walk_child(python, fmt, way, path)["walk_seconds"]
        return seconds[on_way] / seconds[paused_way]

    return ours


def no_locale_share(path: Path):
    """The XLIFF writer on a document read from an XLIFF file naming no target language ÷
    the same units read from the file naming theirs (wall and CPU), the two run back to back
    in turn."""
    calls = itertools.count()

    def ours(python):
        results = {}
        for way in round_order(["pavix", "pavix-no-locale"], next(calls)):
            results[way] = tabular_child(python, f"export_xliff:{way}", path)
        return tuple(
            results["pavix-no-locale"][key] / results["pavix"][key]
            for key in ("seconds", "cpu_seconds")
        )

    return ours


def walk_beside_peer(fmt: str, path: Path, way: str) -> tuple:
    """pavix's import + ``way`` beside the peer's import + the same walk: each side's seconds
    and its RSS after the walk."""
    peer_way = import_walk_collect.PEERS[fmt][0]
    return (
        lambda python: walk_child(python, fmt, way, path),
        lambda: walk_child(sys.executable, fmt, peer_way, path),
    )


def tabular_child(python: str, way: str, path: Path) -> dict:
    return child_result(python, tabular_peers.__file__, way, path)


def import_beside_peer(kind: str, path: Path, who: str = "pavix") -> tuple:
    peers = next(peers for _, _, each, peers in tabular_peers.ROWS_OF_TABLE if each == kind)
    peer = tabular_peers.PEER_WAYS.get(peers[0], peers[0])  # the fastest peer comes first
    return (
        lambda python: tabular_child(python, f"{kind}:{who}", path),
        lambda: tabular_child(sys.executable, f"{kind}:{peer}", path),
    )


def po_import_child(python: str, way: str, path: Path) -> dict:
    return child_result(python, importers.__file__, "--one", "po", way, path)


OFF_LABEL = import_walk_collect.PLACEHOLDERS_OFF
# The default road of a user's call, its progress bar on (the other rows import with
# ``progress=False``).
BAR_LABEL = ", bar on (the default)"


def walk_share_cells(folder: Path) -> list[Cell]:
    inputs = {fmt: import_walk_collect.input_path(fmt) for fmt in WALK_FORMATS}
    return [Cell(fmt, walk_collector_share(fmt, inputs[fmt]), unit="ratio") for fmt in WALK_FORMATS]


def walk_peer_cells(way: str):
    """The cells of import + ``way`` beside the peer + the same walk, one per format, each
    followed by the same with the placeholders off."""

    def cells(folder: Path) -> list[Cell]:
        inputs = {fmt: import_walk_collect.input_path(fmt) for fmt in WALK_FORMATS}
        return [
            Cell(f"{fmt}{suffix}", *walk_beside_peer(fmt, inputs[fmt], way + suffix), unit="x+rss")
            for fmt in WALK_FORMATS
            for suffix in WALK_SUFFIXES
        ]

    return cells


def import_cells(folder: Path) -> list[Cell]:
    files = tabular_peers.inputs({"json", *IMPORT_KINDS[1:]})
    inputs = {"json_i18n": files["json"], **{kind: files[kind] for kind in IMPORT_KINDS[1:]}}
    real = tabular_peers.inputs(set(REAL_IMPORTS))
    named = [(kind, kind, inputs[kind]) for kind in IMPORT_KINDS] + [
        (f"{kind} (real, indented)", kind, real[name]) for name, kind in REAL_IMPORTS.items()
    ]
    return [
        Cell(f"{label}{suffix}", *import_beside_peer(kind, path, who))
        for label, kind, path in named
        for suffix, who in (("", "pavix"), (BAR_LABEL, "pavix-bar"), (OFF_LABEL, "pavix-off"))
    ]


def child_cell(label: str, child, way: str, peer_way: str, path: Path) -> Cell:
    """pavix's ``way`` beside the peer's, each a ``child(python, way, path)``."""
    return Cell(
        label,
        lambda python: child(python, way, path),
        lambda: child(sys.executable, peer_way, path),
    )


def po_import_cells(folder: Path) -> list[Cell]:
    path = importers.generated("po", importers.SIZE_MB)
    label = f"{path.stat().st_size / 1e6:.0f} MB"
    return [
        child_cell(f"{label}, bar off", po_import_child, "nobar", "peer", path),
        child_cell(f"{label}{BAR_LABEL}", po_import_child, "bar", "peer", path),
        child_cell(f"{label}{OFF_LABEL} (bar on)", po_import_child, "off", "peer", path),
    ]


def json_write_cells(folder: Path) -> list[Cell]:
    path = tabular_peers.inputs({"json_translated_units"})["json_translated_units"]
    label = f"{tabular_peers.ROWS} units"
    return [
        child_cell(f"{label}, {shape}", tabular_child, f"{kind}:pavix", f"{kind}:json.dump", path)
        for shape, kind in (("nested", "export_json_i18n"), ("flat", "export_json_i18n_flat"))
    ]


def xliff_no_locale_cells(folder: Path) -> list[Cell]:
    path = tabular_peers.inputs({"xliff_units", "xliff_units_no_locale"})["xliff_units"]
    return [Cell(f"{tabular_peers.ROWS} units", no_locale_share(path))]


def parse_import_cells(folder: Path) -> list[Cell]:
    def ours(python):
        return public_startup.import_cpu("pavix.parse", python)

    return [Cell("pavix.parse", ours, unit="ms")]


def first_call_cells_by(measure):
    """The cells of the whole-process first calls, each side measured by ``measure(code,
    python)`` of ``public_startup``."""

    def cells(folder: Path) -> list[Cell]:
        return [
            Cell(
                f"{name} vs {peer_label}",
                lambda python, ours=ours: measure(ours, python),
                lambda peer=peer: measure(peer),
                unit="x-one",
            )
            for name, ours, peer, peer_label in public_startup.first_calls(folder)
        ]

    return cells


def first_call_instruction_cells(folder: Path) -> list[Cell]:
    """The first calls in instructions (callgrind), where valgrind is installed: the same
    from run to run, so one round (``--rounds 1``) gives the figure."""
    if not shutil.which("valgrind"):
        return []
    return first_call_cells_by(public_startup.process_instructions)(folder)


# (row, target, its cells made from a scratch folder): a row's inputs are made only when the
# row runs.
ROWS = [
    ("walk reading every tag, collector on ÷ paused", "<= 1.5x", walk_share_cells),
    (
        "import + text walk vs peer + same walk",
        ">= 1x, RSS <= the peer's",
        walk_peer_cells(import_walk_collect.PAVIX_WAYS[0]),
    ),
    (
        "import + walk with tags vs peer + same walk",
        ">= 1x",
        walk_peer_cells(import_walk_collect.PAVIX_WAYS[1]),
    ),
    ("import vs fastest peer", ">= 1x (JSON >= 0.7x on the way)", import_cells),
    ("import PO vs polib", ">= 4x", po_import_cells),
    ("JSON i18n write vs json.dump", ">= 1x", json_write_cells),
    (
        "XLIFF write of a document naming no locale ÷ naming its one (pavix alone)",
        "<= 1x",
        xliff_no_locale_cells,
    ),
    ("import pavix.parse, CPU inside the process", "< 25 ms", parse_import_cells),
    (
        "whole process import pavix; parse.<format>(small file) vs the peer's",
        ">= 1x",
        first_call_cells_by(public_startup.process_cpu),
    ),
    (
        "instructions of the whole process (callgrind) vs the peer's",
        ">= 1x",
        first_call_instruction_cells,
    ),
]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    # The smoke pass measures this install against itself.
    parser.add_argument(
        "--baseline",
        required=not SMOKE,
        default=sys.executable,
        help="the interpreter of the install before",
    )
    parser.add_argument("--current", default=sys.executable, help="the install after")
    parser.add_argument("--rounds", type=int, default=sized(5, 1))
    parser.add_argument("--rows", nargs="*", default=[], help="words a row's name must hold")
    parser.add_argument(
        "--walk-formats", nargs="*", default=ALL_WALK_FORMATS, help="formats of the walk rows"
    )
    parser.add_argument(
        "--walks-placeholders-on", action="store_true", help="no placeholders-off walk rows"
    )
    options = parser.parse_args()
    WALK_FORMATS[:] = options.walk_formats
    if options.walks_placeholders_on:
        WALK_SUFFIXES[:] = [""]
    print(
        f"n = {options.rounds} rounds; ratio = peer / pavix within each round, median [range],"
        " of wall seconds and of the CPU seconds of all threads; load = the 1/5/15-minute load"
        " averages when the row started -> ended"
    )
    print("| row | before | after | target | load |\n|---|---|---|---|---|", flush=True)
    with tempfile.TemporaryDirectory(prefix="pavix-bench-table-") as folder:
        for row, target, made in ROWS:
            if options.rows and not any(word in row for word in options.rows):
                continue
            cells = made(Path(folder))
            # The smoke pass runs every row, on its first cell.
            for cell in sized(cells, cells[:1]):
                load = load_now()
                before, after = rounds_of(cell, options.baseline, options.current, options.rounds)
                load += f" -> {load_now()}"
                shown = (figure(before, cell.unit), figure(after, cell.unit))
                print(
                    f"| {row}: {cell.label} | {shown[0]} | {shown[1]} | {target} | {load} |",
                    flush=True,
                )


if __name__ == "__main__":
    main()
