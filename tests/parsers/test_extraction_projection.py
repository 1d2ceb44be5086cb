import copy
import gc
import html
import itertools

import pytest
from unit_samples import bold_parts, broken_parts, sample_units

from pavix import placeholders
from pavix._reading.projection import (
    _has_target_tags,
    _project_data_in_place,
    _project_placeholders,
)
from pavix.data.structure import Data, Tags, TargetData, TargetTags
from pavix.parsers.projection import project_data, project_items
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import (
    TagIntegrityError,
    TagSyntax,
    UnsupportedTagPolicy,
    render_segment,
    segment_from_legacy,
)

HTML = TagSyntax.HTML
ERROR = UnsupportedTagPolicy.ERROR


def options(
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    native_syntax=HTML,
    unsupported_tags=ERROR,
    **rest,
):
    return dict(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        native_syntax=native_syntax,
        unsupported_tags=unsupported_tags,
        **rest,
    )


def project_one(data, **keywords):
    return list(project_items([("u", data)], **keywords))[0][1]


# The composition of the public placeholder and inline-content functions, step by step as the
# projection is meant to apply them; the native pass must agree with it unit for unit.
def reference_projection(
    data,
    *,
    include_tags,
    tag_syntax,
    native_syntax,
    unsupported_tags,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
):
    if not (include_tags or runtime_placeholders or inline_placeholders):
        return data
    projected = data
    if runtime_placeholders or inline_placeholders:
        flags = data.extensions.get("flags")
        projected = placeholders.project_data(
            data,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            syntaxes=placeholder_syntaxes,
            gettext_flags=(flags,) if flags else None,
        )
    if not include_tags:
        return projected
    if projected.tags is None and all(t.tags is None for t in projected.targets.values()):
        return projected

    def render(text, parts, tag_map):
        segment = segment_from_legacy(text, parts, tag_map, syntax=native_syntax)
        return render_segment(
            segment, tag_syntax, native_syntax=native_syntax, unsupported_tags=unsupported_tags
        )

    tags = projected.tags
    if tags is not None:
        projected.source = render(projected.source, tags.source_parts, tags.source_tag_map)
        if projected.target is not None:
            projected.target = render(projected.target, tags.target_parts, tags.target_tag_map)
    for target in projected.targets.values():
        if target.text is not None and target.tags is not None:
            target.text = render(target.text, target.tags.parts, target.tags.tag_map)
    return projected


def outcome(call, *args, **keywords):
    try:
        return ("unit", call(*args, **keywords))
    except (TagIntegrityError, TypeError, ValueError) as error:
        return (type(error), str(error))


SWITCHES = [(True, True), (True, False), (False, True), (False, False)]
SYNTAXES = [
    TagSyntax.NATIVE,
    TagSyntax.HTML,
    TagSyntax.XLIFF_12,
    TagSyntax.XLIFF_20,
    TagSyntax.TMX_14,
    TagSyntax.IDML,
    TagSyntax.DOCX,
]


@pytest.mark.parametrize("name", sorted(sample_units()))
@pytest.mark.parametrize("native_syntax", [TagSyntax.HTML, TagSyntax.TMX_14])
def test_every_unit_agrees_with_the_public_composition(name, native_syntax):
    for include_tags, tag_syntax, policy, (runtime, inline) in itertools.product(
        [False, True], SYNTAXES, list(UnsupportedTagPolicy), SWITCHES
    ):
        keywords = options(
            include_tags,
            tag_syntax,
            native_syntax,
            policy,
            runtime_placeholders=runtime,
            inline_placeholders=inline,
        )
        expected = outcome(reference_projection, sample_units()[name], **keywords)
        got = outcome(project_one, sample_units()[name], **keywords)
        assert got == expected, keywords


@pytest.mark.parametrize(
    ("syntax", "escape"),
    [
        (TagSyntax.HTML, lambda text: html.escape(text, quote=False)),
        (TagSyntax.TMX_14, lambda text: html.escape(text, quote=False)),
        (TagSyntax.XLIFF_12, lambda text: html.escape(text, quote=False)),
        (TagSyntax.XLIFF_21, lambda text: html.escape(text, quote=False)),
        (TagSyntax.IDML, lambda text: text),
        (TagSyntax.DOCX, lambda text: text),
        (TagSyntax.PPTX, lambda text: text),
    ],
)
def test_texts_of_a_unit_with_empty_tags_are_escaped_for_the_markup(syntax, escape):
    source, target = "a < b & \"c\" 'd' > e", "x & y"
    data = Data(source, target=target, tags=Tags())
    got = project_one(
        data, **options(True, syntax, runtime_placeholders=False, inline_placeholders=False)
    )
    assert (got.source, got.target) == (escape(source), escape(target))


def test_all_switches_off_hands_the_very_objects_through(closable_source):
    pairs = [("a", Data("<x>")), "not a pair", 42]
    source = closable_source(pairs)
    out = list(
        project_items(source, **options(runtime_placeholders=False, inline_placeholders=False))
    )
    assert len(out) == 3 and all(o is p for o, p in zip(out, pairs, strict=True))
    assert source.closed == 1


def test_unit_without_any_code_is_handed_out_unrendered():
    data = Data("a < b", target="c & d")
    got = project_one(data, **options(True, runtime_placeholders=False, inline_placeholders=False))
    assert got is data and (got.source, got.target) == ("a < b", "c & d")


def test_only_the_target_with_tags_becomes_markup(units):
    got = project_one(
        units["target tags only"],
        **options(True, runtime_placeholders=False, inline_placeholders=False),
    )
    assert got.source == "Click here %s"
    assert got.targets["de"].text == "Klick <b>hier</b>"
    assert got.targets["fr"].text == "Cliquez <ici>"
    # Tags stay attached; only texts are replaced.
    assert got.targets["de"].tags is not None


def test_target_without_text_keeps_none(units):
    got = project_one(
        units["target text none"],
        **options(True, runtime_placeholders=False, inline_placeholders=False),
    )
    assert got.targets["de"].text is None


@pytest.mark.parametrize("native_syntax", [TagSyntax.TMX_14, TagSyntax.XLIFF_20, HTML])
def test_native_markup_is_the_readers_markup(native_syntax):
    def unit():
        parts, tag_map = bold_parts("Click ", "here", "")
        for tie in tag_map.values():
            tie.original_text = None  # no payload: the code is written in the markup asked for
        return Data("Click here", tags=Tags(tag_map, {}, parts, []))

    def rendered(syntax):
        return project_one(unit(), **options(True, syntax, native_syntax)).source

    assert rendered(TagSyntax.NATIVE) == rendered(native_syntax)
    others = {rendered(syntax) for syntax in (TagSyntax.TMX_14, TagSyntax.XLIFF_20, HTML)}
    assert len(others) == 3


def test_placeholders_are_projected_but_not_rendered_without_include_tags(units):
    data = units["printf"]
    got = project_one(data, **options())
    assert got is not data and got.tags is not None
    assert got.source == "Hello {PAVIX_P1}, you have {PAVIX_P2} <new> items"


@pytest.mark.parametrize(
    ("extensions", "flags"),
    [
        ({"flags": "python-format"}, ("python-format",)),
        ({"flags": ""}, None),
        ({"flags": None}, None),
        ({}, None),
    ],
)
def test_flags_extension_is_the_units_gettext_flags(extensions, flags):
    def unit():
        return Data("%s and {0}", extensions=dict(extensions))

    expected = outcome(placeholders.project_data, unit(), gettext_flags=flags)
    assert outcome(project_one, unit(), **options()) == expected


def test_flags_extension_of_another_kind_is_refused():
    with pytest.raises(TypeError, match="str or None object expected; got int"):
        project_one(Data("%s", extensions={"flags": 3}), **options())


@pytest.mark.parametrize(
    ("syntaxes", "source"),
    [
        (None, "{PAVIX_P1} and {PAVIX_P2}"),
        ([PlaceholderSyntax.PYTHON_BRACE], "%s and {PAVIX_P1}"),
        (("c-printf",), "{PAVIX_P1} and {0}"),
    ],
)
def test_placeholder_syntaxes_are_forwarded(syntaxes, source):
    got = project_one(Data("%s and {0}"), **options(placeholder_syntaxes=syntaxes))
    assert got.source == source


def test_bad_placeholder_syntaxes_fail_at_the_first_unit_with_the_placeholder_error():
    items = project_items(iter([]), **options(placeholder_syntaxes="c-printf"))
    assert list(items) == []
    with pytest.raises(TypeError) as ours:
        project_one(Data("%s"), **options(placeholder_syntaxes="c-printf"))
    with pytest.raises(TypeError) as theirs:
        placeholders.project_data(Data("%s"), syntaxes="c-printf")
    assert str(ours.value) == str(theirs.value)


@pytest.mark.parametrize(
    ("policy", "source"),
    [
        (
            UnsupportedTagPolicy.PLACEHOLDER,
            'Click &lt;pavix-code id="1"/&gt;here&lt;pavix-code id="2"/&gt; & go',
        ),
        (UnsupportedTagPolicy.DROP, "Click here & go"),
    ],
)
def test_unsupported_policy_is_forwarded(units, policy, source):
    got = project_one(
        units["tagged"],
        **options(
            True,
            TagSyntax.DOCX,
            unsupported_tags=policy,
            runtime_placeholders=False,
            inline_placeholders=False,
        ),
    )
    assert got.source == source


def test_code_the_markup_cannot_express_fails_under_the_error_policy(units):
    with pytest.raises(TagIntegrityError, match="cannot be represented as docx"):
        project_one(units["tagged"], **options(True, TagSyntax.DOCX))


@pytest.mark.parametrize(
    ("keyword", "value", "expected"),
    [
        ("include_tags", 1, "bool object expected; got int"),
        ("runtime_placeholders", None, "bool object expected; got None"),
        ("inline_placeholders", "yes", "bool object expected; got str"),
        ("tag_syntax", "html", "pavix.types.content.TagSyntax object expected; got str"),
        ("native_syntax", None, "pavix.types.content.TagSyntax object expected; got None"),
        (
            "unsupported_tags",
            "error",
            "pavix.types.content.UnsupportedTagPolicy object expected; got str",
        ),
    ],
)
def test_keywords_of_the_wrong_kind_fail_at_the_call(closable_source, keyword, value, expected):
    source = closable_source([("a", Data("x"))])
    keywords = options() | {keyword: value}
    with pytest.raises(TypeError, match=expected):
        project_items(source, **keywords)
    assert (source.iterated, source.taken) == (0, 0)


@pytest.mark.parametrize(
    ("item", "expected"),
    [
        (("a", "text"), "pavix.data.structure.Data object expected; got str"),
        ((1, Data("x")), "str object expected; got int"),
        (["a", Data("x")], r"tuple\[str, pavix.data.structure.Data\] object expected; got list"),
        (("a", Data("x"), 3), r"object expected; got tuple"),
    ],
)
def test_pair_of_the_wrong_shape_fails_at_that_pair_and_closes_the_source(
    closable_source, item, expected
):
    source = closable_source([("ok", Data("x")), item, ("never", Data("y"))])
    items = project_items(source, **options(True))
    assert next(items)[0] == "ok"
    with pytest.raises(TypeError, match=expected):
        next(items)
    assert source.closed == 1 and source.taken == 2
    assert list(items) == []


def test_target_that_is_not_a_target_record_is_refused():
    data = Data("x", targets={"de": "Hallo"})
    with pytest.raises(TypeError, match="TargetData object expected; got str"):
        project_one(data, **options(True, runtime_placeholders=False, inline_placeholders=False))
    with pytest.raises(TypeError, match="TargetData object expected"):
        _has_target_tags(data)


def test_source_error_comes_after_the_pairs_before_it(closable_source, units):
    source = closable_source([(str(i), Data(f"{i} %s")) for i in range(5)], fail_at=3)
    items = project_items(source, **options())
    got = [next(items)[0] for _ in range(3)]
    with pytest.raises(LookupError, match="failed at 3"):
        next(items)
    assert got == ["0", "1", "2"] and source.closed == 1
    assert list(items) == []


def test_rendering_error_leaves_the_readers_unit_as_it_was(closable_source):
    parts, tag_map = bold_parts("Click ", "here", "")
    bad_parts, bad_map = broken_parts()
    data = Data(
        "Click here",
        tags=Tags(tag_map, {}, parts, []),
        targets={"de": TargetData("x", tags=TargetTags(bad_map, bad_parts))},
    )
    before = copy.deepcopy(data)
    source = closable_source([("a", data)])
    with pytest.raises(TagIntegrityError, match="dangling"):
        list(
            project_items(
                source, **options(True, runtime_placeholders=False, inline_placeholders=False)
            )
        )
    assert data == before and source.closed == 1


@pytest.mark.parametrize("switches_off", [False, True])
def test_consumer_closing_after_two_pairs_closes_the_source(closable_source, switches_off):
    source = closable_source([(str(i), Data("x")) for i in range(5)])
    keywords = options(runtime_placeholders=not switches_off, inline_placeholders=not switches_off)
    items = project_items(source, **keywords)
    next(items), next(items)
    items.close()
    assert source.closed == 1 and source.taken == 2
    items.close()
    assert source.closed == 1 and list(items) == []


def test_iterator_closed_or_dropped_before_its_first_pair_never_touches_the_source(closable_source):
    source = closable_source([("a", Data("x"))])
    project_items(source, **options()).close()
    items = project_items(source, **options())
    del items
    gc.collect()
    assert (source.iterated, source.taken, source.closed) == (0, 0, 0)


def test_iterator_dropped_in_the_middle_of_a_pass_closes_its_source(closable_source):
    source = closable_source([(str(i), Data("x")) for i in range(3)])
    items = project_items(source, **options())
    next(items)
    del items
    gc.collect()
    assert source.closed == 1


def test_close_that_fails_on_an_error_keeps_the_first_error_as_context():
    class Source:
        def __iter__(self):
            return self

        def __next__(self):
            raise LookupError("read")

        def close(self):
            raise OSError("close")

    items = project_items(Source(), **options())
    with pytest.raises(OSError, match="close") as failure:
        next(items)
    assert isinstance(failure.value.__context__, LookupError)


@pytest.mark.parametrize(
    ("name", "source"),
    [
        ("plain", "Fish & <chips>"),  # no tags: an unaltered copy
        ("empty tags", "a &lt; b &amp; c"),  # tags without codes: rendered all the same
        ("tagged", "Click <b>here</b> &amp; go"),
    ],
)
def test_project_data_renders_a_copy_and_leaves_the_unit_alone(units, name, source):
    data = units[name]
    before = copy.deepcopy(data)
    got = project_data(
        data,
        tag_syntax=HTML,
        native_syntax=HTML,
        unsupported_tags=ERROR,
        runtime_placeholders=False,
        inline_placeholders=False,
    )
    assert got is not data and data == before and got.source == source


def test_project_data_with_placeholders_equals_the_reference(units):
    data = units["tagged"]
    before = copy.deepcopy(data)
    got = project_data(
        data, tag_syntax=TagSyntax.XLIFF_12, native_syntax=HTML, unsupported_tags=ERROR
    )
    expected = _project_data_in_place(
        placeholders.project_data(copy.deepcopy(before)),
        tag_syntax=TagSyntax.XLIFF_12,
        native_syntax=HTML,
        unsupported_tags=ERROR,
    )
    assert got == expected and data == before


def test_project_data_refuses_anything_but_a_unit():
    with pytest.raises(TypeError, match="pavix.data.structure.Data object expected; got dict"):
        project_data({}, tag_syntax=HTML, native_syntax=HTML, unsupported_tags=ERROR)


def test_placeholder_step_alone(units):
    data = units["printf"]
    assert (
        _project_placeholders(
            data, runtime_placeholders=False, inline_placeholders=False, placeholder_syntaxes=None
        )
        is data
    )
    got = _project_placeholders(
        data, runtime_placeholders=True, inline_placeholders=False, placeholder_syntaxes=None
    )
    assert got == placeholders.project_data(data, inline_placeholders=False)


def test_in_place_rendering_returns_the_unit_it_was_given(units):
    data = units["tagged"]
    assert (
        _project_data_in_place(data, tag_syntax=HTML, native_syntax=HTML, unsupported_tags=ERROR)
        is data
    )
    assert data.source == "Click <b>here</b> &amp; go"
    assert _has_target_tags(units["target tags only"]) is True
    assert _has_target_tags(units["plain"]) is False
