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
The ways of a row alternate, the order reversed every other round, three rounds; printed:
the median and range of each, the ratio of the medians and the highest peak RSS of each.
"""

import os
import sys
import zipfile
from pathlib import Path

import lxml.etree
import lxml.html
from _measured_run import (
    child_rounds,
    comparison_line,
    machine_load,
    peak_of,
    print_measurement,
    seconds_of,
    sized,
    started,
)
from html_idml import BLOCKS, make_package, make_page

HTML_MB = sized(int(os.environ.get("PAVIX_BENCH_HTML_MB", "50")), 1)
IDML_MB = sized(int(os.environ.get("PAVIX_BENCH_IDML_MB", "20")), 1)
TMP = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))
ROUNDS = sized(3, 1)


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
    start = started()
    source = Path(path)
    out = source.with_name(source.stem + f".{way}.out{source.suffix}")
    try:
        print_measurement(WAYS[way](source, out), start)
    finally:
        out.unlink(missing_ok=True)


def peaks_line(ours: list[dict], theirs: list[dict]) -> str:
    return f"  peak RSS: pavix {peak_of(ours):.0f} MB, lxml {peak_of(theirs):.0f} MB"


def main() -> None:
    script = str(Path(__file__).resolve())
    small, large = TMP / "pavix-export-small.html", TMP / "pavix-export-large.html"
    package = TMP / "pavix-export.idml"
    make_page(small, max(1, HTML_MB // 5))
    make_page(large, HTML_MB)
    make_package(package, IDML_MB)
    try:
        html = child_rounds(
            script,
            {
                "pavix small": ("pavix-html", small),
                "lxml small": ("lxml-html", small),
                "pavix large": ("pavix-html", large),
                "lxml large": ("lxml-html", large),
            },
            ROUNDS,
        )
        seconds = seconds_of(html)
        for size, path in (("small", small), ("large", large)):
            ours, theirs = f"pavix {size}", f"lxml {size}"
            label = f"HTML export, {path.stat().st_size / 1e6:.0f} MB page"
            print(
                comparison_line(label, seconds[ours], seconds[theirs], "lxml")
                + f"; {machine_load()}"
            )
            print(peaks_line(html[ours], html[theirs]))
        growth = peak_of(html["pavix large"]) / peak_of(html["pavix small"])
        print(f"  pavix peak RSS large / small {growth:.2f} (target < 1.10)")
        idml = child_rounds(
            script, {"pavix": ("pavix-idml", package), "lxml": ("lxml-idml", package)}, ROUNDS
        )
        seconds = seconds_of(idml)
        label = f"IDML export, {IDML_MB} MB of stories"
        print(
            comparison_line(label, seconds["pavix"], seconds["lxml"], "lxml")
            + f"; {machine_load()}"
        )
        print(peaks_line(idml["pavix"], idml["lxml"]))
    finally:
        for path in (small, large, package):
            path.unlink(missing_ok=True)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        child(sys.argv[1], sys.argv[2])
    else:
        main()
