"""A user's job with pavix: read a gettext catalogue, save the document, write it back as PO,
then have the gettext tools judge the result: ``msgfmt -c`` must accept it and ``msgcmp``
must find it equivalent to the original.

The catalogue is read with ``pavix.parse.po`` and written through ``Pavix.output``: the JSON
document dump (read back with ``pavix.parse.pavix_json`` and compared with the document) and
the PO catalogue.

Usage: python demo/demo.py [CATALOGUE.po] [OUTPUT_DIR]
Without a catalogue the German sample beside this script is used.
"""

import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pavix

SAMPLE = Path(__file__).resolve().parent / "sample.de.po"


def gettext_tool(*args: str) -> subprocess.CompletedProcess:
    if shutil.which(args[0]) is None:
        sys.exit(f"demo: {args[0]} is missing (Debian package gettext)")
    return subprocess.run(args, capture_output=True, text=True, check=False)


def timed(step):
    started = time.perf_counter()
    result = step()
    return result, (time.perf_counter() - started) * 1000


def main() -> None:
    catalogue = Path(sys.argv[1]) if len(sys.argv) > 1 else SAMPLE
    out_dir = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(tempfile.mkdtemp(prefix="pavix-"))
    out_dir.mkdir(parents=True, exist_ok=True)
    dump = out_dir / (catalogue.stem + ".json")
    back = out_dir / (catalogue.stem + ".roundtrip.po")

    document, read_ms = timed(lambda: pavix.parse.po(str(catalogue), progress=False))
    facade = pavix.Pavix(document)
    _, dump_ms = timed(lambda: facade.output(dump))
    if pavix.parse.pavix_json(str(dump), progress=False) != document:
        sys.exit(f"demo: {dump} does not read back as the document")
    _, po_ms = timed(lambda: facade.output(back))

    checked = gettext_tool("msgfmt", "-c", "-o", "/dev/null", str(back))
    if checked.returncode != 0:
        sys.exit(f"demo: msgfmt -c refused {back}:\n{checked.stderr}")
    compared = gettext_tool(
        "msgcmp", "--use-fuzzy", "--use-untranslated", str(back), str(catalogue)
    )
    if compared.returncode != 0:
        sys.exit(f"demo: msgcmp finds {back} differs from {catalogue}:\n{compared.stderr}")

    print(f"catalogue   {catalogue}")
    print(f"read        {len(facade.ids())} units with pavix.parse.po in {read_ms:.1f} ms")
    print(f"saved       JSON document dump in {dump_ms:.1f} ms -> {dump} (reads back equal)")
    print(f"written     PO by Pavix.output in {po_ms:.1f} ms -> {back}")
    print("checked     msgfmt -c accepts the result; msgcmp finds it equivalent to the original")


if __name__ == "__main__":
    main()
