"""Units projected as the page is read, against the shared projection of its raw units."""

import io

import pytest
from page_reading import TrickleStream

from pavix.parsers.html import HtmlExtractor
from pavix.parsers.projection import project_items
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

PAGE = (
    '<html><head><title>Hello {name}</title><meta name="description" content="%s items">'
    "</head><body><p>Click <a href=/x>here <b>now</b></a> for %(count)d files</p>"
    '<p>Plain text</p><li>Total: {total:.2f} <img src=a.png alt="icon {0}"></li>'
    "<td>${price} and <code>{{ var }}</code></td></body></html>"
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


@pytest.mark.parametrize("switches", SWITCHES)
def test_units_come_out_as_the_shared_projection_makes_them(switches):
    expected = generic(switches)
    got = list(HtmlExtractor(io.BytesIO(PAGE.encode())).extract(**switches))
    assert got == expected
    # The page has something for every switch to change.
    if switches:
        assert expected != generic({})


def test_a_unit_that_fails_its_projection_ends_the_pass_after_the_units_before_it():
    page = "<p>first {a}</p><p>second {" + "x" * 100000 + "}</p><p>third</p>"
    generic_stream = iter(generic_pass(page, {}))
    stream = HtmlExtractor(io.BytesIO(page.encode())).extract()
    assert next(stream) == next(generic_stream)
    with pytest.raises(Exception) as expected:
        next(generic_stream)
    with pytest.raises(type(expected.value)) as got:
        next(stream)
    assert str(got.value) == str(expected.value)
    assert list(stream) == []
