"""Reading HTML pages and IDML packages: `import_html` / `stream_idml` beside lxml.

Each way runs in a fresh interpreter; the ways of a row alternate, in reverse order every
other round, PAVIX_BENCH_REPEATS rounds (default 5); printed: median [range] per way and the
ratio peer / pavix of the medians (above 1: pavix faster), with the load average, since the
machine is shared.

HTML rows, one per page:
- "real": about PAVIX_BENCH_HTML_MB megabytes (default 50) of the corpus's real texts, the
  page of the import_html row of tabular_peers.py;
- "table": a generated table of as many megabytes, every cell a block with a link, bold
  text and an image with an alt text.
Ways: `import_html` (progress off), the same with placeholders off, the peer a user would
write (`lxml.html.parse` of the whole page, then a Python walk taking the text of every block
element and every alt text), and the floor of libxml2 itself (`lxml.html.parse` alone).

IDML row: `stream_idml` over a package of PAVIX_BENCH_IDML_MB megabytes of Story XML (default
50) beside `zipfile` + `lxml.etree.iterparse` of each Story reporting ParagraphStyleRange
ends, with a Python walk joining the Content texts of each paragraph.

With PAVIX_BENCH_BASELINE set to another interpreter (the virtual environment of an earlier
build), its `import_html` runs as one more way of the HTML rows, "pavix (baseline)", so that a
change is measured before and after in the same alternation.

Inputs go to PAVIX_BENCH_TMP (the system temporary directory) and are reused by later runs.
"""

import json
import os
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

from _measured_run import (
    alternating_rounds,
    comparison_line,
    ensure_generated,
    machine_load,
    print_measurement,
    run_measured,
    sized,
    spread,
    started,
)

REPEATS = sized(int(os.environ.get("PAVIX_BENCH_REPEATS", "5")), 1)
HTML_MB = sized(int(os.environ.get("PAVIX_BENCH_HTML_MB", "50")), 1)
IDML_MB = sized(int(os.environ.get("PAVIX_BENCH_IDML_MB", "50")), 1)
TMP = Path(os.environ.get("PAVIX_BENCH_TMP", tempfile.gettempdir()))
BASELINE = os.environ.get("PAVIX_BENCH_BASELINE", "")
BASELINE_WAY = "pavix (baseline)"
OFF = {"runtime_placeholders": False, "inline_placeholders": False}
BLOCKS = {
    "p",
    "h1",
    "h2",
    "h3",
    "h4",
    "h5",
    "h6",
    "li",
    "td",
    "th",
    "dt",
    "dd",
    "caption",
    "figcaption",
    "blockquote",
    "label",
    "option",
    "title",
}


def make_page(path: Path, megabytes: int) -> None:
    row = (
        '<tr><td>Cell {0} with <a href="#r{0}">a link</a> and <b>bold</b> text.</td>'
        "<td>Second cell {0}</td></tr>\n"
        '<tr><td colspan="2"><p>Paragraph {0} <img src="i.png" alt="image {0}"></p></td></tr>\n'
    )
    with path.open("w") as out:
        out.write('<html lang="en"><head><title>Bench</title></head><body><table>\n')
        written, i = 0, 0
        while written < megabytes << 20:
            line = row.format(i)
            out.write(line)
            written += len(line)
            i += 1
        out.write("</table></body></html>\n")


def make_package(path: Path, megabytes: int) -> None:
    paragraph = (
        "<ParagraphStyleRange><CharacterStyleRange><Content>Paragraph {0} plain </Content>"
        '</CharacterStyleRange><CharacterStyleRange AppliedCharacterStyle="CharacterStyle/B">'
        "<Content>bold {0}</Content></CharacterStyleRange></ParagraphStyleRange>\n"
    )
    per_story = min(4 << 20, megabytes << 20)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for story in range(max(1, (megabytes << 20) // per_story)):
            body, size, i = [], 0, 0
            while size < per_story:
                body.append(paragraph.format(i))
                size += len(body[-1])
                i += 1
            archive.writestr(
                f"Stories/Story_{story:04d}.xml",
                '<?xml version="1.0"?><Story>' + "".join(body) + "</Story>",
            )


def real_page() -> Path:
    import tabular_peers

    return tabular_peers.inputs({"html"})["html"]


# ---- the ways, each run in its own interpreter ---------------------------------------------


def pavix_import_html(path: Path, keywords: dict) -> int:
    from pavix import importers

    return len(importers.import_html(str(path), progress=False, **keywords).data)


def peer_html(path: Path) -> int:
    import lxml.html

    tree = lxml.html.parse(str(path))
    texts = []
    for element in tree.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        if tag in BLOCKS:
            text = element.text_content().strip()
            if text:
                texts.append(text)
        elif tag == "img" and (element.get("alt") or "").strip():
            texts.append(element.get("alt").strip())
    return len(texts)


def lxml_parse_alone(path: Path) -> int:
    import lxml.html

    return len(lxml.html.parse(str(path)).getroot())


def pavix_idml(path: Path) -> int:
    from pavix import importers

    return sum(1 for _ in importers.stream_idml(str(path)).items)


def peer_idml(path: Path) -> int:
    import lxml.etree

    count = 0
    with zipfile.ZipFile(path) as archive:
        for name in sorted(archive.namelist()):
            if not (name.startswith("Stories/Story_") and name.endswith(".xml")):
                continue
            with archive.open(name) as story:
                for _, element in lxml.etree.iterparse(story, tag="ParagraphStyleRange"):
                    text = "".join(c.text or "" for c in element.iter("Content")).strip()
                    if text:
                        count += 1
                    element.clear()
    return count


WAYS = {
    "pavix": lambda path: pavix_import_html(path, {}),
    "pavix-off": lambda path: pavix_import_html(path, OFF),
    "lxml.html + block walk": peer_html,
    "lxml.html parse alone": lxml_parse_alone,
    "stream_idml": pavix_idml,
    "lxml iterparse + walk": peer_idml,
}


def measure(way: str, path: Path) -> None:
    start = started()
    units = WAYS[way](path)
    print_measurement(units, start)


# ---- the rows --------------------------------------------------------------------------------


def run_way(way: str, path: Path) -> dict:
    if way != BASELINE_WAY:
        return run_measured(__file__, way, path)
    output = subprocess.run(
        [BASELINE, __file__, "pavix", str(path)], check=True, capture_output=True, text=True
    ).stdout
    return json.loads(output.strip().splitlines()[-1])


def run_row(label: str, path: Path, ways: list[str]) -> dict[str, list[float]]:
    """Every way of the row REPEATS times, alternating, the order reversed every other round."""
    units = {}

    def measured(way: str) -> float:
        result = run_way(way, path)
        units[way] = result["units"]
        return result["seconds"]

    seconds = alternating_rounds({way: lambda way=way: measured(way) for way in ways}, REPEATS)
    print(
        f"{label} ({path.name}, {path.stat().st_size / 1e6:.0f} MB); {machine_load()}",
        flush=True,
    )
    for way in ways:
        print(f"  {way}: {spread(seconds[way])} ({units[way]} units)", flush=True)
    return seconds


def print_ratio(seconds: dict[str, list[float]], peer: str, ours: str) -> None:
    print(f"  {comparison_line(ours, seconds[ours], seconds[peer], peer)}", flush=True)


def main() -> None:
    only = set(sys.argv[1:])
    print(f"{REPEATS} rounds per row: median [range]; ratio = peer / pavix (above 1: pavix faster)")
    html_ways = ["pavix", "pavix-off", "lxml.html + block walk", "lxml.html parse alone"]
    if BASELINE:
        html_ways.insert(1, BASELINE_WAY)
    pages = {
        "real": real_page,
        "table": lambda: ensure_generated(
            TMP / f"pavix-bench-{HTML_MB}mb-table.html", make_page, HTML_MB
        ),
    }
    for name, page in pages.items():
        if only and name not in only:
            continue
        seconds = run_row(f"import_html, {name} page", page(), html_ways)
        for ours in ("pavix", "pavix-off", *([BASELINE_WAY] if BASELINE else [])):
            print_ratio(seconds, "lxml.html + block walk", ours)
        if BASELINE:
            print_ratio(seconds, BASELINE_WAY, "pavix")
        print_ratio(seconds, "lxml.html parse alone", "pavix")
    if not only or "idml" in only:
        package = ensure_generated(TMP / f"pavix-bench-{IDML_MB}mb.idml", make_package, IDML_MB)
        seconds = run_row("stream_idml", package, ["stream_idml", "lxml iterparse + walk"])
        print_ratio(seconds, "lxml iterparse + walk", "stream_idml")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] in WAYS:
        measure(sys.argv[1], Path(sys.argv[2]))
    else:
        main()
