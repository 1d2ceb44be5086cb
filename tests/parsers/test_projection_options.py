"""The projection switches of a call as one frozen record, from the import call to the
native projection."""

import copy
import dataclasses

import pytest
from unit_samples import sample_units

from pavix._reading.projection import _project_batch, _projection_options
from pavix.data.structure import Data
from pavix.parsers.projection import ProjectionOptions, project_items
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

KEYWORDS = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.DROP,
    runtime_placeholders=False,
    inline_placeholders=True,
    placeholder_syntaxes=(PlaceholderSyntax.PYTHON_BRACE,),
)


def test_the_record_holds_the_keywords_and_gives_them_back():
    options = _projection_options(**KEYWORDS)
    assert type(options) is ProjectionOptions
    assert {f.name: getattr(options, f.name) for f in dataclasses.fields(options)} == KEYWORDS


def test_the_record_is_frozen():
    options = _projection_options(**KEYWORDS)
    with pytest.raises((AttributeError, TypeError)):
        options.include_tags = False
    assert options == _projection_options(**KEYWORDS)
    assert hash(options) == hash(_projection_options(**KEYWORDS))


@pytest.mark.parametrize(
    ("keyword", "value", "message"),
    [
        ("include_tags", 1, "bool object expected; got int"),
        ("tag_syntax", "html", "pavix.types.content.TagSyntax object expected; got str"),
        (
            "unsupported_tags",
            "drop",
            "pavix.types.content.UnsupportedTagPolicy object expected; got str",
        ),
        ("runtime_placeholders", None, "bool object expected; got None"),
        ("inline_placeholders", "yes", "bool object expected; got str"),
    ],
)
def test_bad_switches_are_refused_when_the_record_is_made(keyword, value, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        _projection_options(**{**KEYWORDS, keyword: value})


BASE = dict(
    include_tags=True,
    tag_syntax=TagSyntax.DOCX,
    unsupported_tags=UnsupportedTagPolicy.PLACEHOLDER,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)
FLIPPED = dict(
    include_tags=False,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.DROP,
    runtime_placeholders=False,
    inline_placeholders=False,
    placeholder_syntaxes=["python-brace"],
)


def projected(**switches):
    pairs = [("tagged", copy.deepcopy(sample_units()["tagged"])), ("printf", Data("%s and {0}"))]
    return _project_batch(pairs, _projection_options(**switches), TagSyntax.HTML)


@pytest.mark.parametrize("keyword", list(KEYWORDS))
def test_every_switch_of_the_record_reaches_the_projection(keyword):
    # One switch flipped changes what comes out: a switch the native side did not read would
    # give the result of the base setting.
    changed = projected(**{**BASE, keyword: FLIPPED[keyword]})
    assert changed != projected(**BASE)
    pairs = [("tagged", copy.deepcopy(sample_units()["tagged"])), ("printf", Data("%s and {0}"))]
    keywords = {**BASE, keyword: FLIPPED[keyword]}
    assert changed == list(project_items(pairs, native_syntax=TagSyntax.HTML, **keywords))


def test_a_value_that_is_not_the_record_is_refused():
    with pytest.raises(TypeError, match="ProjectionOptions object expected; got dict"):
        _project_batch([], dict(KEYWORDS), TagSyntax.HTML)
