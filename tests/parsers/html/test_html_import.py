"""The HTML page through the import pipeline, and the memory of a huge page."""

import asyncio
import subprocess
import sys

import pytest

from pavix import importers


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
path, megabytes = sys.argv[1], int(sys.argv[2])
row = "<tr><td>cell number {0} with <b>bold</b> text</td><td>second {0}</td></tr>\n"
with open(path, "w") as out:
    out.write("<html><body><table>\n")
    written, i = 0, 0
    while written < megabytes << 20:
        line = row.format(i)
        out.write(line)
        written += len(line)
        i += 1
    out.write("</table></body></html>\n")
count = sum(1 for _ in importers.stream_html(path).items)
assert count == 2 * i, (count, i)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def peak_kib(tmp_path, megabytes):
    path = tmp_path / f"table-{megabytes}.html"
    done = subprocess.run(
        [sys.executable, "-c", PEAK_SCRIPT, str(path), str(megabytes)],
        capture_output=True,
        text=True,
        check=True,
    )
    path.unlink()
    return int(done.stdout.split()[-1])


def test_a_huge_table_reads_in_flat_memory(tmp_path):
    small, huge = peak_kib(tmp_path, 10), peak_kib(tmp_path, 100)
    # Ten times the page, not ten times the memory: the peak grows by less than 16 MiB.
    assert huge - small < 16 * 1024, (small, huge)
