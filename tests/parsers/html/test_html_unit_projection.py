"""Units projected as the page is read, against the shared projection of its raw units."""

import io
import os

import pytest
from page_reading import TrickleStream
from unnamed_files import unnamed_file_sizes

from pavix.parsers.html import HtmlExtractor
from pavix.parsers.projection import project_items
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

PAGE = (
    '<html><head><title>Hello {name}</title><meta name="description" content="%s items">'
    "</head><body><p>Click <a href=/x>here <b>now</b></a> for %(count)d files</p>"
    '<p>Plain text</p><li>Total: {total:.2f} <img src=a.png alt="icon {0}"></li>'
    "<td>${price} and <code>{{ var }}</code></td>"
    # Enough units for many batches.
    + "".join(f"<p>Row {i}: {{count}} of %d <b>items</b></p>" for i in range(3000))
    + "</body></html>"
)

SWITCHES = [
    {},
    {"runtime_placeholders": False},
    {"inline_placeholders": False},
    {"runtime_placeholders": False, "inline_placeholders": False},
    {"include_tags": True},
    {"include_tags": True, "tag_syntax": TagSyntax.XLIFF_12, "runtime_placeholders": False},
    {"placeholder_syntaxes": [PlaceholderSyntax.PYTHON_PERCENT]},
]


def generic(switches):
    return list(generic_pass(PAGE, switches))


def generic_pass(page, switches):
    raw = HtmlExtractor(TrickleStream(page.encode(), 1 << 16))._extract()
    keywords = {
        "include_tags": False,
        "tag_syntax": TagSyntax.NATIVE,
        "unsupported_tags": UnsupportedTagPolicy.ERROR,
        **switches,
    }
    return project_items(raw, native_syntax=TagSyntax.HTML, **keywords)


def source(page, kind, tmp_path):
    """The page as a path (read by the native file reader) or as a stream (its read())."""
    if kind == "stream":
        return io.BytesIO(page.encode())
    path = tmp_path / "page.html"
    path.write_text(page, encoding="utf-8")
    return str(path)


@pytest.mark.parametrize("kind", ["path", "stream"])
@pytest.mark.parametrize("switches", SWITCHES)
def test_units_come_out_as_the_shared_projection_makes_them(switches, kind, tmp_path):
    expected = generic(switches)
    got = list(HtmlExtractor(source(PAGE, kind, tmp_path)).extract(**switches))
    assert got == expected
    # The page has something for every switch to change.
    if switches:
        assert expected != generic({})


@pytest.mark.parametrize("kind", ["path", "stream"])
def test_a_unit_that_fails_its_projection_ends_the_pass_after_the_units_before_it(kind, tmp_path):
    page = "<p>first {a}</p><p>second {" + "x" * 100000 + "}</p><p>third</p>"
    generic_stream = iter(generic_pass(page, {}))
    stream = HtmlExtractor(source(page, kind, tmp_path)).extract()
    assert next(stream) == next(generic_stream)
    with pytest.raises(Exception) as expected:
        next(generic_stream)
    with pytest.raises(type(expected.value)) as got:
        next(stream)
    assert str(got.value) == str(expected.value)
    assert list(stream) == []


@pytest.mark.parametrize("kind", ["path", "stream"])
def test_placeholder_syntaxes_are_judged_at_the_first_unit(kind, tmp_path):
    bad = {"placeholder_syntaxes": ["no-such-syntax"]}
    with pytest.raises(Exception) as expected:
        list(generic_pass(PAGE, bad))
    with pytest.raises(type(expected.value), match="no-such-syntax"):
        list(HtmlExtractor(source(PAGE, kind, tmp_path)).extract(**bad))
    # A page without units has nothing to project.
    assert list(HtmlExtractor(source("<div> </div>", kind, tmp_path)).extract(**bad)) == []


def test_a_page_file_closed_early_leaves_nothing_behind(tmp_path):
    page = "<table>" + "<tr><td>cell {0}</td></tr>" * 20000 + "</table>"
    before = set(unnamed_file_sizes())
    stream = HtmlExtractor(source(page, "path", tmp_path))._extract()
    assert next(stream)[1].source == "cell {0}"
    stream.close()
    assert set(unnamed_file_sizes()) - before == set()
    assert os.listdir(tmp_path) == ["page.html"]
    assert list(stream) == []


def crowded_page(occurrences):
    """A page whose second paragraph holds `occurrences` placeholders; the others hold none."""
    return (
        "<html><body><p>Before</p><p>"
        + " ".join("word %s" for _ in range(occurrences))
        + "</p><p>After</p><p>Last</p></body></html>"
    )


@pytest.mark.parametrize("road", ["import", "stream"])
def test_a_unit_past_the_placeholder_limit_is_refused_naming_the_page_and_the_unit(tmp_path, road):
    from pavix.importers import import_html, stream_html

    page = tmp_path / "crowded.html"
    page.write_text(crowded_page(4097), encoding="utf-8")
    # The unit as the page's own ids name it, read without placeholders.
    plain = import_html(str(page), "en", runtime_placeholders=False, progress=False)
    (unit_id,) = [key for key, unit in plain.data.items() if unit.source.startswith("word")]
    with pytest.raises(ValueError) as caught:
        if road == "import":
            import_html(str(page), "en", progress=False)
        else:
            list(stream_html(str(page), "en").items)
    assert str(caught.value) == f"{page}: placeholder occurrence limit 4096 exceeded"
    assert caught.value.__notes__ == [f'{page}: in translation unit "{unit_id}"']


def test_a_unit_at_the_placeholder_limit_is_read(tmp_path):
    from pavix.importers import import_html

    page = tmp_path / "full.html"
    page.write_text(crowded_page(4096), encoding="utf-8")
    units = import_html(str(page), "en", progress=False).data
    assert [unit.source.count("{") for unit in units.values()] == [0, 4096, 0, 0]
