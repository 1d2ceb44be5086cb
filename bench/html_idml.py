"""Reading HTML pages and IDML packages: `stream_html` / `stream_idml` beside lxml.

Peers, as a user without pavix would write them:
- HTML: `lxml.html.parse` of the whole page, then a Python walk over its elements that
  collects the text of every block element (p, h1-h6, li, td, ...) and the alt texts;
- IDML: `zipfile` opening each Story, `lxml.etree.iterparse` over it reporting the ends of
  ParagraphStyleRange, and a Python walk that joins the Content texts of each paragraph.
Inputs are generated: a table page of PAVIX_BENCH_HTML_MB megabytes (default 100) and a
package of PAVIX_BENCH_IDML_MB megabytes of Story XML (default 50), in PAVIX_BENCH_TMP (/tmp).
Each row prints seconds, units and the ratio peer / pavix (target: at least 3 for HTML).
For HTML also: `import_html`, the stream with placeholders off (the reader alone), and the
floor: the same Data objects built again natively from their decoded records, nothing read.
"""

import os
import time
import zipfile
from pathlib import Path

import lxml.etree
import lxml.html

from pavix import importers

HTML_MB = int(os.environ.get("PAVIX_BENCH_HTML_MB", "100"))
IDML_MB = int(os.environ.get("PAVIX_BENCH_IDML_MB", "50"))
TMP = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))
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
    per_story = 4 << 20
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


def pavix_html(path: Path) -> int:
    return sum(1 for _ in importers.stream_html(str(path)).items)


def pavix_import_html(path: Path) -> int:
    return len(importers.import_html(str(path), progress=False).data)


def pavix_html_unprojected(path: Path) -> int:
    stream = importers.stream_html(str(path), runtime_placeholders=False, inline_placeholders=False)
    return sum(1 for _ in stream.items)


def html_floor(path: Path) -> tuple[float, int]:
    """Seconds to build the page's Data objects again from their records, collector paused."""
    from _measured_run import rebuild_seconds

    return rebuild_seconds(list(importers.import_html(str(path), progress=False).data.values()))


def peer_html(path: Path) -> int:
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


def pavix_idml(path: Path) -> int:
    return sum(1 for _ in importers.stream_idml(str(path)).items)


def peer_idml(path: Path) -> int:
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


def timed(call, path):
    start = time.perf_counter()
    units = call(path)
    return time.perf_counter() - start, units


def main() -> None:
    page, package = TMP / f"pavix-bench-{HTML_MB}mb.html", TMP / f"pavix-bench-{IDML_MB}mb.idml"
    make_page(page, HTML_MB)
    make_package(package, IDML_MB)
    try:
        label = f"HTML {HTML_MB} MB"
        peer_time, peer_units = timed(peer_html, page)
        print(f"{label}: lxml walk {peer_time:.2f} s ({peer_units} texts)")
        for name, call in (
            ("stream_html", pavix_html),
            ("import_html", pavix_import_html),
            ("stream_html, placeholders off", pavix_html_unprojected),
        ):
            our_time, our_units = timed(call, page)
            print(
                f"{label}: {name} {our_time:.2f} s ({our_units} units), "
                f"ratio {peer_time / our_time:.2f} (target >= 3)"
            )
        floor_time, floor_units = html_floor(page)
        print(
            f"{label}: floor (records alone) {floor_time:.2f} s ({floor_units} units), "
            f"ratio {peer_time / floor_time:.2f}"
        )
        our_time, our_units = timed(pavix_idml, package)
        peer_time, peer_units = timed(peer_idml, package)
        print(
            f"IDML {IDML_MB} MB: pavix {our_time:.2f} s ({our_units} units), "
            f"lxml walk {peer_time:.2f} s ({peer_units} texts), ratio {peer_time / our_time:.2f}"
        )
    finally:
        page.unlink()
        package.unlink()


if __name__ == "__main__":
    main()
