"""Reads a gettext catalogue with the native PO reader, saves it as interchange text
(".pavix"), reads that back and checks that every unit came back equal.

Usage: python demo/demo.py [CATALOGUE.po] [OUTPUT_DIR]
Without a catalogue, the French catalogue of the shared corpus is used when it is present.
"""

import sys
import tempfile
import time
from pathlib import Path

from pavix._nativeformat import PavixReader, PavixWriter, PoReader

BATCH = 2048


def default_catalogue() -> Path:
    for folder in Path(__file__).resolve().parents:
        candidate = folder / "shared" / "corpus" / "po" / "glib20.fr.po"
        if candidate.is_file():
            return candidate
    sys.exit("demo: give the path of a PO catalogue")


def read_all(reader) -> list:
    units = []
    while batch := reader.read_batch(BATCH):
        units.extend(batch)
    reader.close()
    return units


def main() -> None:
    catalogue = Path(sys.argv[1]) if len(sys.argv) > 1 else default_catalogue()
    out_dir = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(tempfile.mkdtemp(prefix="pavix-"))
    output = out_dir / (catalogue.stem + ".pavix")

    started = time.perf_counter()
    reader = PoReader(str(catalogue))
    header = (reader.source_locale, reader.target_locale, reader.target_locales)
    units = read_all(reader)
    read_po = time.perf_counter()

    source_locale, target_locale, target_locales = header
    writer = PavixWriter(
        path=str(output),
        source_locale=source_locale or "",
        target_locale=target_locale,
        target_locales=target_locales or [],
        format_version="0.1",
        export_origin="pavix demo",
        export_timestamp="",
        source_language=None,
        target_language=None,
        target_languages=[],
        extensions={},
    )
    for unit_id, unit in units:
        writer.write(unit_id, unit)
    writer.close()
    wrote = time.perf_counter()

    restored = read_all(PavixReader(str(output)))
    done = time.perf_counter()
    if restored != units:
        sys.exit("demo: the interchange file did not read back equal")

    plurals = sum(1 for _, unit in units if unit.plural is not None)
    print(f"catalogue   {catalogue} ({source_locale or 'source'} -> {target_locale})")
    print(f"units       {len(units)} ({plurals} plural forms)")
    print(f"read PO     {(read_po - started) * 1000:.1f} ms")
    print(f"write       {(wrote - read_po) * 1000:.1f} ms -> {output}")
    print(f"read back   {(done - wrote) * 1000:.1f} ms, every unit equal")


if __name__ == "__main__":
    main()
