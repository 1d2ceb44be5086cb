"""The TMX reader: native records to units, unit element parsing and PO-derived data."""

import pytest
from lxml import etree
from tmx_files import CAT_HEADER, cat_tool_unit, write_tmx

from pavix.data.structure import TranslationStatus
from pavix.parsers.tmx.extraction import TmxExtractor
from pavix.parsers.tmx.models import TmxParseMode

S = TranslationStatus
WRAP = b'<pavix-fragment xmlns:q="urn:q">%s</pavix-fragment>'


def simple(unit_id="u", source="s", target=None, targets=(), status="translated", ext=None):
    return (False, unit_id, source, target, list(targets), status, dict(ext or {}), None)


def complex_record(unit_id, markup):
    return (True, unit_id, "ignored", None, [], "approved", {"ignored": "x"}, markup)


@pytest.fixture
def extractor(tmp_path):
    return TmxExtractor(tmp_path / "none.tmx", "en")


@pytest.mark.parametrize(
    ("word", "status"),
    [("reviewed", S.REVIEWED), ("Translated", S.UNKNOWN), ("final", S.UNKNOWN),
     ("", S.UNKNOWN), ("new", S.NEW), ("rejected", S.REJECTED)],
)  # fmt: skip
def test_simple_record_status_words(extractor, word, status):
    assert extractor._native_record(simple(status=word))[1].status is status
    assert extractor._native_status(word) is status


def test_simple_record_fields(tmp_path):
    extractor = TmxExtractor(tmp_path / "x.tmx", domain="legal")
    record = simple(
        "u7", "Hello", "Hallo", [("de", "Hallo"), ("fr", ""), ("de", "Servus")],
        ext={"unit_id": "kept", "domain": "old"},
    )  # fmt: skip
    unit_id, data = extractor._native_record(record)
    assert unit_id == "u7" and (data.source, data.target) == ("Hello", "Hallo")
    assert {k: (t.text, t.status) for k, t in data.targets.items()} == {
        "de": ("Servus", S.UNKNOWN),
        "fr": (None, S.UNKNOWN),
    }
    assert data.extensions == {"unit_id": "kept", "domain": "legal"}
    assert data.extensions is record[6]
    assert TmxExtractor(tmp_path / "x.tmx")._native_record(simple("u8"))[1].extensions == {
        "unit_id": "u8"
    }


@pytest.mark.parametrize(
    ("markup", "source"),
    [
        (WRAP % b'<tu tuid="other"><tuv xml:lang="en"><seg>A</seg></tuv></tu>', "A"),
        (b'<tu><tuv xml:lang="en"><seg>B</seg></tuv></tu>', "B"),
        (WRAP % b'<q:tu><tuv xml:lang="en"><seg>C</seg></tuv></q:tu>', "C"),
    ],
)
def test_complex_record_keeps_the_record_id(extractor, markup, source):
    unit_id, data = extractor._native_record(complex_record("rec-1", markup))
    assert unit_id == "rec-1" and data.source == source
    assert "ignored" not in data.extensions and data.status is S.UNKNOWN


@pytest.mark.parametrize(
    ("markup", "error", "message"),
    [
        (None, ValueError, "Native TMX parser returned a complex unit without XML"),
        (WRAP % b"<tuv/>", ValueError, "Native TMX parser returned an invalid unit fragment"),
        (WRAP % b"<x><tu/></x>", ValueError, "Native TMX parser returned an invalid unit fragment"),
        (b"<tu><seg></tu>", ValueError, "invalid XML"),
    ],
)
def test_complex_record_failures(extractor, markup, error, message):
    with pytest.raises(error, match=message):
        extractor._native_record(complex_record("r", markup))


def test_record_of_the_wrong_shape(extractor):
    with pytest.raises(TypeError):
        extractor._native_record((False, "u"))


def unit(extractor, markup):
    return extractor.extract_element(etree.fromstring(markup))


TU3 = (
    '<tu tuid="t1"><tuv xml:lang="en_us"><seg>Hi <ph>x</ph></seg></tuv>'
    '<tuv lang="de" xml:lang=""><seg>Hallo</seg></tuv>'
    '<tuv xml:lang="fr"><seg>Salut <ph>y</ph></seg></tuv><tuv><seg>none</seg></tuv>'
    '<tuv xml:lang="it"><seg/></tuv></tu>'
)


def test_variants_without_a_requested_target(tmp_path):
    extractor = TmxExtractor(tmp_path / "x.tmx", "en")
    unit_id, data = unit(extractor, TU3)
    assert unit_id == "t1" and data.source == "Hi " and data.target is None
    assert {k: t.text for k, t in data.targets.items()} == {
        "de": "Hallo",
        "fr": "Salut ",
        "it": None,
    }
    assert data.targets["de"].tags is None and list(data.targets["fr"].tags.tag_map) == ["c0"]
    assert list(data.tags.source_tag_map) == ["c0"] and data.tags.target_tag_map == {}
    assert extractor.target_locales == ("de", "fr", "it") and extractor.target_locale is None
    assert extractor.target_languages == ("de", "fr", "it")


def test_variants_with_a_requested_target(tmp_path):
    extractor = TmxExtractor(tmp_path / "x.tmx", "en", "fr")
    _, data = unit(extractor, TU3)
    assert (data.source, data.target, data.targets) == ("Hi ", "Salut ", {})
    assert list(data.tags.target_tag_map) == ["c0"]
    _, only_target_codes = unit(
        extractor,
        '<tu><tuv xml:lang="en"><seg>a</seg></tuv><tuv xml:lang="fr"><seg><ph/></seg></tuv></tu>',
    )
    assert only_target_codes.tags.source_tag_map == {} and only_target_codes.tags.source_parts == []


def test_register_target_locale(extractor):
    extractor._register_target_locale("de-DE")
    assert (extractor.target_locale, extractor.target_language) == ("de-DE", "de")
    extractor._register_target_locale("de-DE")
    assert extractor.target_locales == ("de-DE",)
    extractor._register_target_locale("fr")
    assert (extractor.target_locale, extractor.target_language) == (None, None)
    assert extractor._is_source_locale("") is False
    assert extractor._is_requested_target_locale("") is False


def test_generated_ids_and_unit_id_extension(extractor):
    markup = '<tu><tuv xml:lang="en"><seg>a</seg></tuv><tuv xml:lang="en"><seg>b</seg></tuv></tu>'
    first, second = unit(extractor, markup), unit(extractor, markup)
    assert (first[0], second[0]) == ("auto_0", "auto_1")
    assert first[1].extensions == {"unit_id": ""} and first[1].source == "b"


@pytest.mark.parametrize(
    ("mode", "markup", "status", "comments", "created"),
    [
        (TmxParseMode.FULL, '<tu><tuv xml:lang="en"><seg>a</seg></tuv></tu>', S.UNKNOWN, 0, None),
        (TmxParseMode.FULL, "<tu><note>n</note></tu>", S.UNKNOWN, 1, None),
        (TmxParseMode.FULL, '<tu creationdate="d"/>', S.UNKNOWN, 0, "d"),
        (TmxParseMode.FULL, '<tu><prop type="x-status">new</prop></tu>', S.NEW, 0, None),
        (TmxParseMode.TEXT_WITH_STATUS,
         '<tu creationdate="d"><prop type="status"> Approved </prop><prop type="x-other">draft'
         "</prop><note>n</note></tu>", S.APPROVED, 0, None),
        (TmxParseMode.TEXT_WITH_STATUS, '<tu><prop type="x">new</prop></tu>', S.UNKNOWN, 0, None),
        (TmxParseMode.TEXT, '<tu creationdate="d"><prop type="status">new</prop></tu>', S.UNKNOWN,
         0, None),
        (TmxParseMode.TEXT, '<tu><prop type="x-po-flags">c-format, fuzzy</prop></tu>', S.DRAFT, 0,
         None),
    ],
)  # fmt: skip
def test_parse_modes(tmp_path, mode, markup, status, comments, created):
    extractor = TmxExtractor(tmp_path / "x.tmx", "en", mode=mode)
    _, data = unit(extractor, markup)
    assert data.status is status and len(data.comments) == comments
    assert data.meta.created == created


def po_unit(tuid, *props, note=""):
    props_markup = "".join(f'<prop type="{t}">{v}</prop>' for t, v in props)
    return f'<tu tuid="{tuid}">{props_markup}{note}<tuv xml:lang="en"><seg>{tuid}</seg></tuv></tu>'


def test_plural_forms_link_to_their_root(extractor):
    root = unit(extractor, po_unit("e[0]", ("x-po-msgid", "file"), ("x-po-plural-index", "0")))[1]
    assert root.plural.variant == "" and "po_msgid_plural" not in root.extensions
    form1 = unit(
        extractor, po_unit("e[1]", ("x-po-plural-index", "1"), ("x-po-msgid-plural", "files"))
    )[1]
    form2 = unit(extractor, po_unit("e[2]", ("x-po-plural-index", "2")))[1]
    # The root, already handed out, is completed in place.
    assert root.plural.variant == "files" and root.extensions["po_msgid_plural"] == "files"
    assert [d.extensions["po_msgid"] for d in (root, form1, form2)] == ["file"] * 3
    assert {d.extensions["po_entry_index"] for d in (root, form1, form2)} == {"e"}
    assert [d.plural.extensions for d in (root, form1, form2)] == [
        {"gettext_index": str(n)} for n in range(3)
    ]
    assert extractor._gettext_plural_roots["e"][1] is root.plural


def test_plural_form_before_its_root(extractor):
    form1 = unit(extractor, po_unit("k[1]", ("x-po-plural-index", "1"), ("x-po-entry-index", "7")))
    root = unit(extractor, po_unit("k[0]", ("x-po-plural-index", "0"), ("x-po-entry-index", "7")))
    assert extractor._gettext_plural_roots["7"][1] is root[1].plural
    assert form1[1].plural.extensions == {"gettext_index": "1"}


def test_po_fields_and_comments(extractor):
    _, data = unit(
        extractor,
        po_unit(
            "m", ("x-po-msgid-plural", "ps"), ("x-po-previous", "a"), ("X-PO-Previous", "b"),
            ("x-po-msgid", "1"), ("x-po-msgid", "2"), ("x-po-msgctxt", "ctx"),
            ("x-po-translator-comment", "same"), ("x-po-extracted-comment", "ex"),
            note="<note>same</note><note>other</note>",
        ),
    )  # fmt: skip
    assert data.extensions["po_previous"] == "a\nb" and data.extensions["po_msgid"] == "2"
    assert data.extensions["gettext_index"] == "0" and data.extensions["po_entry_index"] == "m"
    assert data.plural.variant == "ps"
    assert [(c.context, c.context_key, c.extensions) for c in data.comments] == [
        ("other", None, {}),
        ("same", None, {"po_comment_kind": "translator"}),
        ("ex", "ctx", {"po_comment_kind": "extracted"}),
    ]


@pytest.mark.parametrize(
    ("flags", "fuzzy"),
    [("c-format, fuzzy", True), ("Fuzzy", False), ("fuzzyish", False), (" fuzzy ", True),
     ("", False)],
)  # fmt: skip
def test_fuzzy_flag(extractor, flags, fuzzy):
    assert extractor._has_fuzzy_flag({"flags": flags}) is fuzzy
    _, data = unit(extractor, po_unit("f", ("x-po-flags", flags), ("x-status", "approved")))
    assert (data.status is S.DRAFT) is fuzzy


def test_domain_and_header_aliases(tmp_path):
    header = (
        '<header creationtool="T" srclang="en"><prop type="x-po-header-flags">fuzzy</prop></header>'
    )
    path = write_tmx(tmp_path, po_unit("d", ("x-a", "b")), header)
    extractor = TmxExtractor(path, domain="legal")
    ((_, data),) = list(extractor._extract())
    assert data.extensions["domain"] == "legal"
    assert extractor.extensions["po_header_flags"] == "fuzzy"
    assert extractor.extensions["property.x_po_header_flags"] == "fuzzy"
    no_header = TmxExtractor(path, "en", "de", parse_header=False)
    no_header._initialize_from_file()
    assert (no_header.export_origin, no_header.extensions) == ("", {})


def test_second_run_reads_again_and_keeps_counting(tmp_path):
    body = "<tu><note>x</note><tuv xml:lang='en'><seg>a</seg></tuv></tu>" * 2
    extractor = TmxExtractor(write_tmx(tmp_path, body))
    first = [d.source for _, d in extractor._extract()]
    generated = extractor._generated_id
    second = [d.source for _, d in extractor._extract()]
    assert first == second == ["a", "a"] and extractor._generated_id == 2 * generated


@pytest.mark.parametrize("languages", [("de",), ("de", "fr")])
def test_every_run_delivers_the_same_units(tmp_path, languages):
    variants = "".join(f'<tuv xml:lang="{lang}"><seg>{lang}</seg></tuv>' for lang in languages)
    body = f'<tu tuid="a"><tuv xml:lang="en"><seg>a</seg></tuv>{variants}</tu>'
    extractor = TmxExtractor(write_tmx(tmp_path, body))

    def run():
        return [
            (i, d.target, {k: t.text for k, t in d.targets.items()})
            for i, d in extractor._extract()
        ]

    first = run()
    assert first[0][2] == {lang: lang for lang in languages}
    assert run() == first


@pytest.mark.parametrize("mode", list(TmxParseMode))
def test_gettext_data_is_read_from_a_file_in_every_mode(tmp_path, mode):
    body = po_unit("m[0]", ("x-po-msgid", "%d file"), ("x-po-msgid-plural", "%d files")) + po_unit(
        "m[1]", ("x-po-plural-index", "1"), ("x-po-flags", "fuzzy")
    )
    path = write_tmx(tmp_path, body)
    from_file = list(TmxExtractor(path, mode=mode)._extract())
    elements = etree.fromstring(path.read_bytes()).iter("tu")
    reader = TmxExtractor(path, mode=mode)
    from_elements = [reader.extract_element(element) for element in elements]
    assert [(i, d.plural, d.extensions, d.status) for i, d in from_file] == [
        (i, d.plural, d.extensions, d.status) for i, d in from_elements
    ]
    assert [d.plural.variant for _, d in from_file] == ["%d files", ""]
    assert from_file[1][1].status is S.DRAFT


def test_a_count_too_long_for_an_integer_is_no_count(tmp_path):
    digits = "7" * 5000  # past the interpreter's integer conversion limit
    body = f'<tu tuid="a" usagecount="{digits}"><tuv xml:lang="en"><seg>a</seg></tuv></tu>'
    ((_, data),) = TmxExtractor(write_tmx(tmp_path, body))._extract()
    assert data.meta.usage_count is None
    assert data.meta.extensions["usage_count_raw"] == digits


def test_cat_tool_file_in_every_mode(tmp_path):
    path = write_tmx(tmp_path, "".join(cat_tool_unit(n) for n in range(40)), CAT_HEADER)
    runs = {mode: list(TmxExtractor(path, mode=mode)._extract()) for mode in TmxParseMode}
    for mode, items in runs.items():
        assert [unit_id for unit_id, _ in items] == [f"u{n}" for n in range(40)]
        for n, (_, data) in enumerate(items):
            assert data.source == f"Text {n} with  code"
            assert data.targets["de-DE"].text == f"Text {n} mit  Code"
            assert data.tags.source_tag_map["c0"].original_text == "{0}"
            expected = S.APPROVED if n % 2 else S.DRAFT
            assert data.status is (S.UNKNOWN if mode is TmxParseMode.TEXT else expected)
    for n, (_, data) in enumerate(runs[TmxParseMode.FULL]):
        assert data.meta.created == f"20240101T10{n % 60:02d}00Z"
        assert data.meta.usage_count == n % 7 and data.meta.extensions["change_id"] == "bob"
        assert [c.context for c in data.comments] == [f"Note {n}"]
        assert data.comments[0].origin.project == f"Project {n % 3}"
        assert data.extensions == {"property.x_client_name": "Client", "unit_id": f"u{n}"}
    for _, data in runs[TmxParseMode.TEXT]:
        assert data.comments == [] and data.meta.created is None


def test_gettext_fields_on_an_element(extractor):
    element = etree.fromstring(
        po_unit("g[1]", ("x-po-plural-index", "1"), ("x-po-extracted-comment", "c"),
                ("x-po-msgctxt", "m"))
    )  # fmt: skip
    extensions = {"kept": "k", "po_msgid": "root id"}
    plural, comments = extractor._gettext_fields(element, "g[1]", extensions)
    assert plural.extensions == {"gettext_index": "1"} and plural.variant == ""
    assert extensions == {
        "kept": "k", "po_msgid": "root id", "gettext_index": "1", "po_msgctxt": "m",
        "po_entry_index": "g",
    }  # fmt: skip
    assert [(c.context, c.context_key) for c in comments] == [("c", "m")]
    assert extractor._gettext_fields(etree.fromstring("<tu/>"), "x", {}) == (None, [])


def test_extract_async_gives_the_projected_pairs_in_batches_of_512(tmp_path):
    import asyncio

    path = write_tmx(tmp_path, "".join(cat_tool_unit(n) for n in range(600)), CAT_HEADER)
    extractor = TmxExtractor(path)
    bridge = extractor.extract_async(include_tags=True)

    async def collect():
        return [item async for item in bridge]

    items = asyncio.run(collect())
    assert bridge._batch_size == 512
    assert items == list(TmxExtractor(path).extract(include_tags=True))
    assert extractor.target_locales == ("de-DE",)


def test_an_extractor_made_by_hand_still_checks_its_path():
    # The importers make theirs after checking the path; one a caller makes is checked
    # when it opens the file.
    reader = TmxExtractor(b"memory.tmx")
    with pytest.raises(TypeError, match="^str object expected; got bytes$"):
        reader._initialize_from_file()
