"""Converts a gettext catalogue to XLIFF and back to PO with pavix's native converter, then
has the gettext tools judge the result: ``msgfmt -c`` must accept it and ``msgcmp`` must find
it equivalent to the original.

Usage: python demo/demo.py [CATALOGUE.po] [OUTPUT_DIR]
Without a catalogue the German sample beside this script is used.
"""

import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from pavix._nativeformat import convert_interchange

SAMPLE = Path(__file__).resolve().parent / "sample.de.po"


def gettext_tool(*args: str) -> subprocess.CompletedProcess:
    if shutil.which(args[0]) is None:
        sys.exit(f"demo: {args[0]} is missing (Debian package gettext)")
    return subprocess.run(args, capture_output=True, text=True, check=False)


def convert(source: Path, target: Path, input_format: str, output_format: str) -> tuple[int, float]:
    started = time.perf_counter()
    mode = "gettext" if input_format == "po" else "full"
    count = convert_interchange(str(source), str(target), input_format, output_format, mode=mode)
    if count is None:
        sys.exit(f"demo: the native converter declined {source}")
    return count, time.perf_counter() - started


def main() -> None:
    catalogue = Path(sys.argv[1]) if len(sys.argv) > 1 else SAMPLE
    out_dir = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(tempfile.mkdtemp(prefix="pavix-"))
    out_dir.mkdir(parents=True, exist_ok=True)
    xliff = out_dir / (catalogue.stem + ".xlf")
    back = out_dir / (catalogue.stem + ".roundtrip.po")

    units, to_xliff = convert(catalogue, xliff, "po", "xliff")
    entries, to_po = convert(xliff, back, "xliff", "po")

    checked = gettext_tool("msgfmt", "-c", "-o", "/dev/null", str(back))
    if checked.returncode != 0:
        sys.exit(f"demo: msgfmt -c refused {back}:\n{checked.stderr}")
    compared = gettext_tool(
        "msgcmp", "--use-fuzzy", "--use-untranslated", str(back), str(catalogue)
    )
    if compared.returncode != 0:
        sys.exit(f"demo: msgcmp finds {back} differs from {catalogue}:\n{compared.stderr}")

    print(f"catalogue  {catalogue}")
    print(f"PO -> XLIFF  {units} translation units in {to_xliff * 1000:.1f} ms -> {xliff}")
    print(f"XLIFF -> PO  {entries} entries in {to_po * 1000:.1f} ms -> {back}")
    print("checked    msgfmt -c accepts the result; msgcmp finds it equivalent to the original")


if __name__ == "__main__":
    main()
