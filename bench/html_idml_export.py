"""Exporting translated HTML pages and IDML packages: `export_html` (two passes over the
source page) and `export_idml` beside lxml, each in its own interpreter for its peak RSS.

Peers, as a user without pavix would write them:
- HTML: `lxml.html.parse` of the whole page, every block's and image's text replaced by
  its translation in a walk over the tree, `lxml.html.tostring` of the result;
- IDML: `zipfile` copying every member, each Story parsed whole by `lxml.etree` and the
  first Content of every paragraph given the translation.
Translations are the source texts upper-cased, made as the units stream by. Inputs are
generated in PAVIX_BENCH_TMP (/tmp): pages of PAVIX_BENCH_HTML_MB megabytes (default 50)
and of a fifth of that, so that pavix's peak RSS can be seen to stay flat while the page
grows; a package of PAVIX_BENCH_IDML_MB megabytes of Story XML (default 20).
Target: the HTML export's peak RSS grows by less than 10 % from the small page to the large
one (the peer holds the whole tree). Time ratios peer / pavix are printed beside it; pavix's
time includes reading the units (`stream_html`, `stream_idml`) and their projection.
"""

import os
import sys
import time
import zipfile
from pathlib import Path

import lxml.etree
import lxml.html
from _measured_run import print_measurement, run_measured
from html_idml import BLOCKS, make_package, make_page

HTML_MB = int(os.environ.get("PAVIX_BENCH_HTML_MB", "50"))
IDML_MB = int(os.environ.get("PAVIX_BENCH_IDML_MB", "20"))
TMP = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))


def translated_stream(stream):
    from pavix.data.structure import StreamingStructure

    def items():
        for unit_id, unit in stream.items:
            unit.target = unit.source.upper()
            yield unit_id, unit

    return StreamingStructure(source_locale="en", target_locale="de", items=items())


def pavix_html(path: Path, out: Path) -> int:
    from pavix import exporters, importers

    exporters.export_html(translated_stream(importers.stream_html(str(path))), out, path)
    return out.stat().st_size


def peer_html(path: Path, out: Path) -> int:
    tree = lxml.html.parse(str(path))
    for element in tree.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        if tag in BLOCKS and element.text and element.text.strip():
            element.text = element.text.upper()
        elif tag == "img" and element.get("alt"):
            element.set("alt", element.get("alt").upper())
    out.write_bytes(lxml.html.tostring(tree, encoding="utf-8", doctype="<!DOCTYPE html>"))
    return out.stat().st_size


def pavix_idml(path: Path, out: Path) -> int:
    from pavix import exporters, importers

    exporters.export_idml(translated_stream(importers.stream_idml(str(path))), out, path)
    return out.stat().st_size


def peer_idml(path: Path, out: Path) -> int:
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            data = source.read(info)
            if info.filename.startswith("Stories/Story_"):
                root = lxml.etree.fromstring(data)
                for paragraph in root.iter("ParagraphStyleRange"):
                    contents = list(paragraph.iter("Content"))
                    joined = "".join(c.text or "" for c in contents)
                    for index, content in enumerate(contents):
                        content.text = joined.upper() if index == 0 else ""
                data = lxml.etree.tostring(root, xml_declaration=True, encoding="UTF-8")
            target.writestr(info, data)
    return out.stat().st_size


WAYS = {
    "pavix-html": pavix_html,
    "lxml-html": peer_html,
    "pavix-idml": pavix_idml,
    "lxml-idml": peer_idml,
}


def child(way: str, path: str) -> None:
    start = time.perf_counter()
    source = Path(path)
    out = source.with_name(source.stem + f".{way}.out{source.suffix}")
    try:
        print_measurement(WAYS[way](source, out), start)
    finally:
        out.unlink(missing_ok=True)


def main() -> None:
    script = str(Path(__file__).resolve())
    small, large = TMP / "pavix-export-small.html", TMP / "pavix-export-large.html"
    package = TMP / "pavix-export.idml"
    make_page(small, max(1, HTML_MB // 5))
    make_page(large, HTML_MB)
    make_package(package, IDML_MB)
    try:
        results = {}
        for label, path in (("small", small), ("large", large)):
            for way in ("pavix-html", "lxml-html"):
                results[label, way] = result = run_measured(script, way, path)
                size = path.stat().st_size / 1e6
                print(
                    f"HTML {size:.0f} MB {way}: {result['seconds']:.2f} s, "
                    f"peak RSS {result['peak_mb']:.0f} MB"
                )
        ours, theirs = results["large", "pavix-html"], results["large", "lxml-html"]
        growth = ours["peak_mb"] / results["small", "pavix-html"]["peak_mb"]
        print(
            f"HTML export: time ratio lxml / pavix {theirs['seconds'] / ours['seconds']:.2f}, "
            f"peak RSS lxml / pavix {theirs['peak_mb'] / ours['peak_mb']:.1f}, "
            f"pavix peak RSS large / small {growth:.2f} (target < 1.10)"
        )
        idml = {way: run_measured(script, way, package) for way in ("pavix-idml", "lxml-idml")}
        print(
            f"IDML {IDML_MB} MB: pavix {idml['pavix-idml']['seconds']:.2f} s "
            f"({idml['pavix-idml']['peak_mb']:.0f} MB), lxml {idml['lxml-idml']['seconds']:.2f} s "
            f"({idml['lxml-idml']['peak_mb']:.0f} MB), time ratio lxml / pavix "
            f"{idml['lxml-idml']['seconds'] / idml['pavix-idml']['seconds']:.2f}"
        )
    finally:
        for path in (small, large, package):
            path.unlink(missing_ok=True)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        child(sys.argv[1], sys.argv[2])
    else:
        main()
