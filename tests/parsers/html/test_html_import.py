"""The HTML page through the import pipeline, and the memory of a huge page."""

import asyncio
import os
import subprocess
import sys

import pytest

from pavix import importers
from pavix.parsers.html.extraction import HtmlExtractor


@pytest.fixture
def page(tmp_path):
    path = tmp_path / "page.html"
    path.write_text(
        '<html lang="de-CH"><head><meta charset="utf-8"><title>Titel</title></head>'
        '<body><p>Klick <a href="/x">hier</a> f\u00fcr {name}</p><img alt="Bild"></body></html>',
        encoding="utf-8",
    )
    return str(path)


def test_import_html_builds_the_document(page):
    document = importers.import_html(
        page, progress=False, runtime_placeholders=False, inline_placeholders=False
    )
    assert document.source_locale == "de-CH" and document.source_language == "de"
    assert document.extensions == {
        "input_format": "html",
        "source_file": page,
        "source_html": page,
    }
    assert {k: v.source for k, v in document.data.items()} == {
        "html:title:0": "Titel",
        "html:p:1": "Klick hier f\u00fcr {name}",
        "html:img.alt:2": "Bild",
    }


def test_include_tags_renders_the_codes_as_html(page):
    document = importers.import_html(
        page, progress=False, include_tags=True, runtime_placeholders=False
    )
    assert document.data["html:p:1"].source == 'Klick <a href="/x">hier</a> f\u00fcr {name}'


def test_stream_html_hands_out_the_same_units(page):
    eager = importers.import_html(page, progress=False)
    stream = importers.stream_html(page)
    assert stream.extensions["input_format"] == "html"
    assert dict(stream.items) == eager.data


def test_import_html_async(page):
    async def collect():
        return [pair async for pair in importers.import_html_async(page)]

    pairs = asyncio.run(collect())
    assert [unit_id for unit_id, _ in pairs] == ["html:title:0", "html:p:1", "html:img.alt:2"]


PEAK_SCRIPT = r"""
import resource, sys
from pavix import importers
path, megabytes, shape = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rows = {
    # Every unit is handed out as its row ends.
    "table": (
        "<table>",
        "<tr><td>cell number {0} with <b>bold</b> text</td><td>second {0}</td></tr>\n",
        "</table>",
        2,
    ),
    # Every unit waits for the one block around them all to end.
    "nested": ("<blockquote>", "<p>paragraph {0} with <b>bold</b> text</p>\n", "</blockquote>", 1),
}
start, row, end, per_row = rows[shape]
with open(path, "w") as out:
    out.write("<html><body>" + start)
    written, i = 0, 0
    while written < megabytes << 20:
        line = row.format(i)
        out.write(line)
        written += len(line)
        i += 1
    out.write(end + "</body></html>\n")
count = sum(1 for _ in importers.stream_html(path).items)
assert count == per_row * i, (count, i)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def peak_kib(tmp_path, megabytes, shape):
    path = tmp_path / f"{shape}-{megabytes}.html"
    done = subprocess.run(
        [sys.executable, "-c", PEAK_SCRIPT, str(path), str(megabytes), shape],
        capture_output=True,
        text=True,
        check=True,
    )
    path.unlink()
    return int(done.stdout.split()[-1])


# The address sanitizer's quarantine and shadow memory grow with what a run allocates.
@pytest.mark.skipif(
    os.environ.get("PAVIX_SANITIZE") == "1", reason="peak memory is not comparable under ASan"
)
@pytest.mark.parametrize(
    ("shape", "small", "huge"),
    [
        ("table", 10, 100),
        # The waiting units go to disk past a budget: they would take hundreds of MiB.
        ("nested", 4, 40),
    ],
)
def test_a_huge_page_reads_in_flat_memory(tmp_path, shape, small, huge):
    small_peak, huge_peak = peak_kib(tmp_path, small, shape), peak_kib(tmp_path, huge, shape)
    # Ten times the page, not ten times the memory: the peak grows by less than 16 MiB.
    assert huge_peak - small_peak < 16 * 1024, (small_peak, huge_peak)


@pytest.mark.parametrize(
    ("locales", "message"),
    [
        ((5, None), "^str object expected; got int$"),
        (("en", 5), "^str or None object expected; got int$"),
    ],
)
def test_a_reader_made_by_hand_checks_its_locales(page, locales, message):
    # The importers make theirs after checking the locales; one a caller makes checks them.
    with pytest.raises(TypeError, match=message):
        HtmlExtractor(page, *locales)
