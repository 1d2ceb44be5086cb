"""Paragraphs of IDML Stories as units: runs, styles, nesting, order and ids."""

import pytest
from idml_packages import paragraph, run, story, text, write_package

from pavix.data.structure import CodePart
from pavix.parsers.idml import IdmlExtractor

NO_STYLE = "CharacterStyle/$ID/[No character style]"


def units_of(tmp_path, stories):
    path = write_package(tmp_path / "doc.idml", stories)
    return list(IdmlExtractor(path)._extract())


def one_story(tmp_path, body):
    return units_of(tmp_path, {"Stories/Story_u1.xml": story(body)})


def parts_of(data):
    if data.tags is None:
        return None
    return [
        ("code", p.ref) if isinstance(p, CodePart) else ("text", p.value)
        for p in data.tags.source_parts
    ]


@pytest.mark.parametrize(
    ("body", "expected"),
    [
        # No runs, or runs with blanks only: no unit.
        (paragraph() + paragraph(run(text("  ")), run(text("\t"))), []),
        # One run: trimmed, no codes, whatever its style.
        (paragraph(run(text("  one run  "), "CharacterStyle/Bold")), [("one run", None)]),
        # Two unstyled runs: joined, no codes; the unstyled name counts as no style.
        (paragraph(run(text("a ")), run(text("b"), NO_STYLE)), [("a b", None)]),
        # A styled run after a plain one: four parts; blanks stay in the parts.
        (
            paragraph(run(text("Plain ")), run(text(" bold "), "CharacterStyle/Bold")),
            [
                (
                    "Plain  bold",
                    [("text", "Plain "), ("code", "t0"), ("text", " bold "), ("code", "t1")],
                )
            ],
        ),
        # A styled run without text gives no codes; later numbers do not skip.
        (
            paragraph(
                run(text("x")), run("", "CharacterStyle/A"), run(text("y"), "CharacterStyle/B")
            ),
            [("xy", [("text", "x"), ("code", "t0"), ("text", "y"), ("code", "t1")])],
        ),
        # Br is a line feed; a paragraph of breaks only gives nothing.
        (
            paragraph(run(text("a") + "<Br/>" + text("b"))) + paragraph(run("<Br/><Br/>")),
            [("a\nb", None)],
        ),
        # A run nested in a run belongs to the outer run.
        (paragraph(run(text("out ") + run(text("in"), "CharacterStyle/I"))), [("out in", None)]),
        # Text after an instruction or a comment inside Content is kept.
        (paragraph(run("<Content>A<?ACE 7?>B<!-- c -->C</Content>")), [("ABC", None)]),
    ],
)
def test_paragraphs(tmp_path, body, expected):
    got = [(d.source, parts_of(d)) for _, d in one_story(tmp_path, body)]
    assert got == expected


def test_styled_codes_and_unit_fields(tmp_path):
    [(unit_id, data)] = one_story(
        tmp_path, paragraph(run(text("Plain ")), run(text("bold"), "CharacterStyle/Bold"))
    )
    assert unit_id == "Story_u1:p0"
    assert data.extensions == {"story": "Stories/Story_u1.xml", "input_format": "idml"}
    rows = [
        (c.id, c.type.value, c.attributes, c.position, c.order, c.pair_id, c.original_name)
        for c in data.tags.source_tag_map.values()
    ]
    assert rows == [
        (
            "t0",
            "custom.open",
            {"style": "CharacterStyle/Bold"},
            0,
            0,
            "pair0",
            "CharacterStyleRange",
        ),
        ("t1", "custom.close", {}, 1, 1, "pair0", "CharacterStyleRange"),
    ]


def test_nested_paragraphs_come_first_and_leave_the_outer_text(tmp_path):
    # A footnote and a table inside runs of an outer paragraph, as stories hold them.
    footnote = "<Footnote>" + paragraph(run(text("Note"))) + "</Footnote>"
    table = "<Table><Cell>" + paragraph(run(text("Cell"))) + "</Cell></Table>"
    body = paragraph(run(text("Main") + footnote + text(" text")), run(table)) + paragraph(
        run(text("After"))
    )
    assert [(i, d.source) for i, d in one_story(tmp_path, body)] == [
        ("Story_u1:p0", "Note"),
        ("Story_u1:p1", "Cell"),
        ("Story_u1:p2", "Main text"),
        ("Story_u1:p3", "After"),
    ]


def test_many_nested_paragraphs_keep_the_outer_paragraph_text(tmp_path):
    # Memory is released every 256 paragraphs; inside an open paragraph that must not take
    # the outer paragraph's text.
    inner = "".join(paragraph(run(text(f"inner {i}"))) for i in range(300))
    body = paragraph(run(text("Outer start") + inner + text(" end")))
    pairs = one_story(tmp_path, body)
    assert len(pairs) == 301
    assert pairs[-1][1].source == "Outer start end"
    assert [d.source for _, d in pairs[:3]] == ["inner 0", "inner 1", "inner 2"]


def test_long_flat_story_releases_as_it_goes(tmp_path):
    body = "".join(paragraph(run(text(f"p{i}"))) for i in range(1000))
    pairs = one_story(tmp_path, body)
    assert [i for i, _ in pairs] == [f"Story_u1:p{i}" for i in range(1000)]
    assert [d.source for _, d in pairs] == [f"p{i}" for i in range(1000)]


def test_stories_in_code_point_order_and_only_story_parts(tmp_path):
    def one(word):
        return story(paragraph(run(text(word))))

    pairs = units_of(
        tmp_path,
        {
            "Stories/Story_b.xml": one("b"),
            "Stories/Story_a.xml": one("a"),
            "Stories/Story_B.xml": one("B"),
            "Stories/Story_c.XML": one("upper suffix"),
            "stories/Story_d.xml": one("lower folder"),
        },
    )
    assert [(i, d.source) for i, d in pairs] == [
        ("Story_B:p0", "B"),
        ("Story_a:p0", "a"),
        ("Story_b:p0", "b"),
    ]


def test_a_package_without_stories_gives_nothing(tmp_path):
    assert units_of(tmp_path, {}) == []


def test_malformed_story_fails_after_the_earlier_units(tmp_path):
    path = write_package(
        tmp_path / "bad.idml",
        {
            "Stories/Story_a.xml": story(paragraph(run(text("fine")))),
            "Stories/Story_b.xml": story(paragraph(run(text("x")))).replace("</Story>", "</Sto>"),
        },
    )
    stream = IdmlExtractor(path)._extract()
    assert next(stream)[1].source == "fine"
    with pytest.raises(ValueError, match="Stories/Story_b.xml"):
        next(stream)


def test_entities_are_not_resolved(tmp_path):
    body = (
        '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/hostname">]>'
        "<Story>" + paragraph(run("<Content>a&e;b</Content>")) + "</Story>"
    )
    pairs = units_of(tmp_path, {"Stories/Story_e.xml": body})
    assert [d.source for _, d in pairs] == ["ab"]


@pytest.mark.parametrize(
    ("locales", "expected"),
    [
        ({"source_locale": "pt_BR", "target_locale": "de-AT"}, ("pt", "de")),
        ({"source_locale": "", "target_locale": None}, (None, None)),
    ],
)
def test_languages_are_set_when_extraction_starts(tmp_path, locales, expected):
    path = write_package(tmp_path / "doc.idml", {})
    extractor = IdmlExtractor(path, **locales)
    assert (extractor.source_language, extractor.target_language) == (None, None)
    list(extractor._extract())
    assert (extractor.source_language, extractor.target_language) == expected
    extractor.source_language = "kept"
    list(extractor._extract())
    assert extractor.source_language == "kept"


@pytest.mark.parametrize(
    "arguments", [(1,), ("a.idml", None), ("a.idml", "en", 3)], ids=["path", "source", "target"]
)
def test_constructor_refuses_other_types(arguments):
    with pytest.raises(TypeError):
        IdmlExtractor(*arguments)


def test_nothing_is_opened_before_the_first_request(tmp_path):
    extractor = IdmlExtractor(str(tmp_path / "missing.idml"))
    assert extractor.extensions == {
        "input_format": "idml",
        "source_file": str(tmp_path / "missing.idml"),
        "source_idml": str(tmp_path / "missing.idml"),
    }
    units = extractor.extract()
    with pytest.raises(OSError):
        next(units)
