"""import_html builds the whole page's units natively in batches: the same units, in the same
order and with the same failures as the page's stream, the bar counting them all."""

import io

import lxml.html
import pytest
from page_reading import TrickleStream
from test_page_pass import SPILLING_COUNT, SPILLING_PAGE
from unnamed_files import unnamed_file_sizes

from pavix import importers
from pavix.types.content import TagSyntax

OFF = dict(runtime_placeholders=False, inline_placeholders=False)
TAGS = dict(include_tags=True, tag_syntax=TagSyntax.HTML)
# Two units a row, each with a placeholder and an inline code.
ROW = "<tr><td>Cell {0} takes %s and <b>{{name}}</b></td><td>Second {0} of %d</td></tr>\n"


def table_page(rows):
    return (
        "<html><body><table>"
        + "".join(ROW.format(i) for i in range(rows))
        + "</table></body></html>"
    )


def write(tmp_path, page):
    path = tmp_path / "page.html"
    path.write_text(page, encoding="utf-8")
    return str(path)


def streamed(source, **options):
    return list(importers.stream_html(source, **options).items)


# The first batch holds 512 units, the later ones 128 KiB of ids and texts (about 2,000
# units of ROW): pages of none, one, a first batch exactly, one past it, several batches.
@pytest.mark.parametrize("rows", [0, 1, 256, 257, 9000])
@pytest.mark.parametrize("options", [{}, OFF, TAGS], ids=["defaults", "off", "tags"])
def test_the_import_holds_the_units_the_stream_hands_out(tmp_path, rows, options):
    path = write(tmp_path, table_page(rows))
    document = importers.import_html(path, progress=False, **options)
    assert list(document.data.items()) == streamed(path, **options)
    assert len(document.data) == 2 * rows


def test_long_units_each_fill_a_batch_of_their_own(tmp_path):
    # Every text longer than a batch's bytes: each later batch holds a single unit.
    texts = [f"{n} " + "word " * 60_000 + "end" for n in range(6)]
    path = write(tmp_path, "".join(f"<p>{text}</p>" for text in texts))
    document = importers.import_html(path, progress=False, **OFF)
    assert list(document.data.items()) == streamed(path, **OFF)
    paragraphs = [p.text_content() for p in lxml.html.parse(path).iter("p")]
    assert [data.source for data in document.data.values()] == paragraphs


def test_the_units_are_the_cells_lxml_finds(tmp_path):
    path = write(tmp_path, table_page(2600))
    cells = [cell.text_content() for cell in lxml.html.parse(path).iter("td")]
    document = importers.import_html(path, progress=False, **OFF)
    assert list(document.data) == [f"html:td:{n}" for n in range(len(cells))]
    assert [data.source for data in document.data.values()] == cells


@pytest.mark.parametrize("kind", ["path", "stream"])
def test_waiting_units_come_back_in_order(tmp_path, kind):
    # Every unit waits for the block around them all, past the memory budget onto disk.
    source = (
        write(tmp_path, SPILLING_PAGE) if kind == "path" else io.BytesIO(SPILLING_PAGE.encode())
    )
    before = set(unnamed_file_sizes())
    document = importers.import_html(source, progress=False)
    assert set(unnamed_file_sizes()) - before == set()  # the spool went with the pass
    again = SPILLING_PAGE.encode() if kind == "stream" else source
    expected = streamed(io.BytesIO(again) if kind == "stream" else again)
    assert list(document.data.items()) == expected
    assert len(expected) == 2 * SPILLING_COUNT + 3


def test_a_stream_page_is_read_in_its_chunks(tmp_path):
    page = table_page(1500)
    document = importers.import_html(TrickleStream(page.encode(), 4096), "de", progress=False)
    assert list(document.data.items()) == streamed(write(tmp_path, page), source_locale="de")


@pytest.mark.parametrize("kind", ["path", "stream"])
def test_the_page_languages_reach_the_document(tmp_path, kind):
    page = '<html lang="de-CH"><body><p>Hallo</p></body></html>'
    source = write(tmp_path, page) if kind == "path" else io.BytesIO(page.encode())
    document = importers.import_html(source, progress=False)
    assert (document.source_locale, document.source_language) == ("de-CH", "de")


@pytest.fixture
def bars(monkeypatch):
    opened = []

    class Bar:
        def __init__(self, desc):
            self.desc, self.n, self.closed = desc, 0, False
            opened.append(self)

        def update(self, n):
            self.n += n

        def close(self):
            self.closed = True

    monkeypatch.setattr("pavix._reading.options._progress_bar", Bar)
    return opened


def test_the_bar_counts_every_unit(tmp_path, bars):
    document = importers.import_html(write(tmp_path, table_page(2600)))
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [("Parsing HTML", 5200, True)]
    assert len(document.data) == 5200


class FailingStream(TrickleStream):
    """Hands out the page, then fails the read after it instead of ending."""

    def read(self, size):
        chunk = super().read(size)
        if not chunk:
            raise OSError("disk gone")
        return chunk


@pytest.mark.parametrize("progress", [False, True])
def test_a_failing_read_is_raised_after_the_units_before_it(bars, progress):
    page = table_page(2600).encode()
    handed_out = []
    with pytest.raises(OSError, match="^disk gone$"):
        handed_out.extend(importers.stream_html(FailingStream(page, 1 << 16)).items)
    assert len(handed_out) > 4096  # the failure comes in the third batch
    before = set(unnamed_file_sizes())
    with pytest.raises(OSError, match="^disk gone$"):
        importers.import_html(FailingStream(page, 1 << 16), progress=progress)
    assert set(unnamed_file_sizes()) - before == set()
    # The bar counted the units built before the failure, and was closed.
    expected = [(len(handed_out), True)] if progress else []
    assert [(bar.n, bar.closed) for bar in bars] == expected


@pytest.mark.parametrize("kind", ["path", "stream"])
@pytest.mark.parametrize("place", [0, 3000])
def test_a_unit_that_fails_its_projection_fails_the_import(tmp_path, kind, place):
    rows = [ROW.format(i) for i in range(2600)]
    rows[place // 2] = "<tr><td>bad {" + "x" * 100000 + "}</td></tr>\n"
    page = "<table>" + "".join(rows) + "</table>"
    path = write(tmp_path, page)

    def source():
        return path if kind == "path" else io.BytesIO(page.encode())

    with pytest.raises(Exception) as expected:
        streamed(source())
    with pytest.raises(type(expected.value)) as got:
        importers.import_html(source(), progress=False)
    assert str(got.value) == str(expected.value)


def test_a_stream_must_hand_out_bytes():
    with pytest.raises(TypeError):
        importers.import_html(io.StringIO("<p>x</p>"), progress=False)
