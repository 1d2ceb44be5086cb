"""PoExtractor: modes, statuses, ids, metadata, plural categories and the extraction contract."""

from __future__ import annotations

import asyncio
import gettext
import json
import os
import subprocess

import babel
import polib
import pytest

from pavix.data.structure import Comment, PluralCategory, TranslationStatus
from pavix.messages.gettext_plural import GettextPluralError
from pavix.parsers import extractors
from pavix.parsers.po import PoExtractor
from pavix.parsers.po.extraction import PoImportMode, normalize_po_import_mode
from pavix.parsers.projection import project_items
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

NEW, DRAFT, TRANSLATED = (
    TranslationStatus.NEW,
    TranslationStatus.DRAFT,
    TranslationStatus.TRANSLATED,
)
RAW = {"runtime_placeholders": False, "inline_placeholders": False}
Mode = PoImportMode


def units(extractor: PoExtractor, **keywords) -> list:
    return list(extractor.extract(**{**RAW, **keywords}))


def test_registry_and_package():
    import pavix.parsers.po as package

    assert extractors.po is PoExtractor
    assert package.__all__ == ["PoExtractor"]


MODES_CATALOGUE = """\
msgid ""
msgstr "Language: de\\n"

msgid "done"
msgstr "fertig"

msgid "open"
msgstr ""

#, fuzzy
msgid "guess"
msgstr "Vermutung"

msgid "file"
msgid_plural "files"
msgstr[0] "Datei"
msgstr[1] ""
msgstr[2] "Dateien"

#, fuzzy
msgid "dir"
msgid_plural "dirs"
msgstr[1] "Ordner"
"""

MODE_CASES = {
    Mode.GETTEXT: [
        ("done", "done", "fertig", TRANSLATED),
        ("open", "open", None, NEW),
        ("guess", "guess", "Vermutung", DRAFT),
        ("file", "file", "Datei", TRANSLATED),
        ("file[1]", "files", None, NEW),
        ("file[2]", "files", "Dateien", TRANSLATED),
        ("dir", "dir", None, DRAFT),
        ("dir[1]", "dirs", "Ordner", DRAFT),
    ],
    Mode.SOURCE: [
        ("done", "done", None, NEW),
        ("open", "open", None, NEW),
        ("guess", "guess", None, NEW),
        ("file", "file", None, NEW),
        ("file[1]", "files", None, NEW),
        ("file[2]", "files", None, NEW),
        ("dir", "dir", None, NEW),
        ("dir[1]", "dirs", None, DRAFT),
    ],
    Mode.TARGET_AS_SOURCE: [
        ("done", "fertig", None, TRANSLATED),
        ("open", "open", None, NEW),
        ("guess", "Vermutung", None, DRAFT),
        ("file", "Datei", None, TRANSLATED),
        ("file[1]", "files", None, NEW),
        ("file[2]", "Dateien", None, NEW),
        ("dir", "dir", None, DRAFT),
        ("dir[1]", "Ordner", None, DRAFT),
    ],
}
MODE_CASES[Mode.MSGID_AS_SOURCE] = MODE_CASES[Mode.GETTEXT]
MODE_CASES[Mode.MSGID_AS_ID] = MODE_CASES[Mode.TARGET_AS_SOURCE]


@pytest.mark.parametrize("mode", MODE_CASES)
def test_modes(catalogue, mode):
    extractor = PoExtractor(catalogue(MODES_CATALOGUE), mode=mode)
    got = [(i, d.source, d.target, d.status) for i, d in units(extractor)]
    assert got == MODE_CASES[mode]
    assert extractor.mode is normalize_po_import_mode(mode)
    assert extractor.target_locale == ("de" if extractor.mode is Mode.GETTEXT else None)


@pytest.mark.parametrize(
    "name, mode", [("a.po", Mode.GETTEXT), ("a.pot", Mode.SOURCE), ("A.POT", Mode.SOURCE)]
)
def test_auto_mode_by_file_name(catalogue, name, mode):
    extractor = PoExtractor(catalogue(MODES_CATALOGUE, name))
    assert extractor.mode is mode
    assert units(extractor)[0][1].target == (None if mode is Mode.SOURCE else "fertig")


@pytest.mark.parametrize(
    "given, expected",
    [
        ("auto", Mode.AUTO),
        ("gettext", Mode.GETTEXT),
        ("msgid_as_source", Mode.GETTEXT),
        (Mode.MSGID_AS_SOURCE, Mode.GETTEXT),
        ("source", Mode.SOURCE),
        ("target_as_source", Mode.TARGET_AS_SOURCE),
        ("msgid_as_id", Mode.TARGET_AS_SOURCE),
        (Mode.MSGID_AS_ID, Mode.TARGET_AS_SOURCE),
    ],
)
def test_normalize_po_import_mode(given, expected):
    assert normalize_po_import_mode(given) is expected


def test_normalize_po_import_mode_refuses():
    with pytest.raises(ValueError):
        normalize_po_import_mode("full")
    with pytest.raises(TypeError):
        normalize_po_import_mode(3)  # type: ignore[arg-type]


@pytest.mark.parametrize(
    "args, keywords",
    [
        ((1,), {}),
        (("a.po", None), {}),
        (("a.po", "", 5), {}),
        (("a.po",), {"mode": "gettext"}),
    ],
)
def test_constructor_type_errors(args, keywords):
    with pytest.raises(TypeError):
        PoExtractor(*args, **keywords)


HEADER = """\
# Translator note
#. extracted note
#, fuzzy
#| msgid "old header"
msgid ""
msgstr ""
"Project-Id-Version: demo 1.0\\n"
"Language: pt_BR\\n"
"X-Generator: Poedit 3.4\\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\\n"
"X-Ümlaut: ä\\n"

msgid "a"
msgstr "b"
"""


def test_header_metadata(catalogue):
    path = catalogue(HEADER)
    extractor = PoExtractor(path, "en_US")
    items = extractor.extract()
    assert extractor.extensions == {"input_format": "po"}, "nothing read before the first pair"
    next(items)
    metadata = polib.pofile(path).metadata
    assert extractor.extensions == {
        "input_format": "po",
        "po_metadata_json": json.dumps(
            metadata, sort_keys=True, separators=(",", ":"), ensure_ascii=False
        ),
        "po_header_translator_comments": "Translator note",
        "po_header_extracted_comments": "extracted note",
        "po_header_flags": "fuzzy",
        "po_header_previous": 'msgid "old header"',
    }
    assert (extractor.source_language, extractor.target_locale, extractor.target_language) == (
        "en",
        "pt_BR",
        "pt",
    )
    assert extractor.export_origin == "Poedit 3.4"


def test_no_entries_leaves_the_metadata_as_constructed(catalogue):
    extractor = PoExtractor(catalogue("\n\n"), "en")
    assert units(extractor) == []
    assert vars(extractor) == {
        "filepath": extractor.filepath,
        "source_locale": "en",
        "target_locale": None,
        "mode": Mode.GETTEXT,
        "source_language": None,
        "target_language": None,
        "export_origin": "",
        "extensions": {"input_format": "po"},
    }


def test_header_only_fills_the_metadata(catalogue):
    extractor = PoExtractor(catalogue(HEADER.split("\n\nmsgid")[0]))
    assert units(extractor) == []
    assert (extractor.target_locale, extractor.export_origin) == ("pt_BR", "Poedit 3.4")
    assert "po_metadata_json" in extractor.extensions


def test_first_entry_with_a_msgid_reads_no_header(catalogue):
    extractor = PoExtractor(catalogue('msgid "a"\nmsgstr "Language: de\\n"\n'), "en", "fr_CA")
    assert len(units(extractor)) == 1
    assert extractor.extensions == {"input_format": "po"}
    assert (extractor.target_locale, extractor.target_language) == ("fr_CA", "fr")
    assert (extractor.source_language, extractor.export_origin) == ("en", "")


def test_given_target_locale_wins_and_source_mode_ignores_language(catalogue):
    path = catalogue(HEADER)
    given = PoExtractor(path, target_locale="de_AT")
    units(given)
    assert (given.target_locale, given.target_language) == ("de_AT", "de")
    source = PoExtractor(path, mode=Mode.SOURCE)
    units(source)
    assert (source.target_locale, source.target_language, source.source_language) == (
        None,
        None,
        None,
    )


ID_CATALOGUE = """\
msgid ""
msgstr ""

msgid "same"
msgstr ""

msgid "same"
msgstr ""

msgctxt "menu"
msgid "same"
msgstr ""

msgctxt ""
msgid "same"
msgstr ""

#~ msgid "gone"
#~ msgstr ""

msgid "bad\\x01char"
msgstr ""

msgid "bad\\xfffe-char"
msgstr ""

msgid ""
msgstr ""

msgid ""
msgstr ""

msgid "p"
msgid_plural "ps"
msgstr[0] ""
msgstr[2] ""

msgid "p"
msgid_plural "ps"
msgstr[0] ""
msgstr[1] ""
"""


def test_unit_ids(catalogue):
    got = [
        (i, d.extensions["po_entry_index"]) for i, d in units(PoExtractor(catalogue(ID_CATALOGUE)))
    ]
    assert got == [
        ("same", "0"),
        ("same#2", "1"),
        ("po-2", "2"),
        ("same#3", "3"),
        ("po-4", "4"),
        ("po-5", "5"),
        ("", "6"),
        ("#2", "7"),
        ("p", "8"),
        ("p[2]", "8"),
        ("p#2", "9"),
        ("p#2[1]", "9"),
    ]


def test_second_run_gives_the_same_ids(catalogue):
    extractor = PoExtractor(catalogue(ID_CATALOGUE))
    assert [i for i, _ in units(extractor)] == [i for i, _ in units(extractor)]


ENTRY = """\
# translator one
# translator two
#. extracted
#: src/a.c:12 src/b.c
#, fuzzy, c-format
#, no-wrap
#| msgid "olde"
#| msgid_plural "oldes"
msgctxt "ctx"
msgid "one"
msgid_plural "many"
msgstr[0] "eins"
msgstr[1] "viele"
"""


def test_extensions_comments_and_plural(catalogue):
    (base_id, base), (form_id, form) = units(PoExtractor(catalogue(ENTRY)))
    assert (base_id, form_id) == ("po-0", "po-0[1]")
    shared = {
        "po_entry_index": "0",
        "po_msgid": "one",
        "po_msgctxt": "ctx",
        "po_msgid_plural": "many",
        "references": "src/a.c:12, src/b.c:",
        "flags": "c-format, no-wrap",
        "po_previous": 'msgid "olde"\nmsgid_plural "oldes"',
    }
    assert base.extensions == {**shared, "gettext_index": "0"}
    assert list(base.extensions) == [*shared, "gettext_index"]
    assert form.extensions == {**shared, "gettext_index": "1"}
    assert base.comments == [
        Comment(context="translator one", extensions={"po_comment_kind": "translator"}),
        Comment(context="translator two", extensions={"po_comment_kind": "translator"}),
        Comment(
            context="extracted", context_key="ctx", extensions={"po_comment_kind": "extracted"}
        ),
    ]
    assert form.comments == []
    assert (base.plural.variant, base.plural.extensions, base.plural.count) == (
        "many",
        {"gettext_index": "0"},
        None,
    )
    assert (base.status, form.status) == (DRAFT, DRAFT)


def test_fuzzy_only_has_no_flags_key(catalogue):
    ((_, data),) = units(PoExtractor(catalogue('#, fuzzy\nmsgid "a"\nmsgstr "b"\n')))
    assert "flags" not in data.extensions and data.status is DRAFT


PLURAL_FORMS = {
    "ru": "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    "(n%100<10 || n%100>=20) ? 1 : 2);",
    "ar": "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
    "n%100>=11 ? 4 : 5;",
    "fr": "nplurals=2; plural=(n > 1);",
    "pl": "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
    "cs": "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
    "ga": "nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : n<7 ? 2 : n<11 ? 3 : 4;",
    "ja": "nplurals=1; plural=0;",
    "en": "nplurals=2; plural=(n != 1);",
}


def expected_categories(locale: str, plural_forms: str) -> list[PluralCategory | None]:
    """Per form, the one CLDR category (Babel) of the counts the rule (gettext) sends there."""
    nplurals = int(plural_forms.split("nplurals=")[1].split(";")[0])
    rule = gettext.c2py(plural_forms.split("plural=")[1].rstrip(";"))
    plural_form = babel.Locale.parse(locale).plural_form
    found: list[set[str]] = [set() for _ in range(nplurals + 1)]
    for n in [*range(1001), 10000, 100000, 1000000]:
        found[rule(n)].add(plural_form(n))
    return [PluralCategory(next(iter(s))) if len(s) == 1 else None for s in found]


@pytest.mark.parametrize("locale", PLURAL_FORMS)
def test_plural_categories_agree_with_gettext_and_babel(catalogue, locale):
    forms = PLURAL_FORMS[locale]
    nplurals = int(forms.split("nplurals=")[1].split(";")[0])
    plural_lines = "".join(f'msgstr[{n}] "f{n}"\n' for n in range(nplurals + 1))
    text = (
        f'msgid ""\nmsgstr "Language: {locale}\\nPlural-Forms: {forms}\\n"\n\n'
        f'msgid "x"\nmsgid_plural "xs"\n{plural_lines}'
    )
    got = [d.plural.category for _, d in units(PoExtractor(catalogue(text)))]
    assert got == expected_categories(locale, forms)


def test_categories_need_a_rule_and_a_locale(catalogue):
    body = 'msgid "x"\nmsgid_plural "xs"\nmsgstr[0] ""\nmsgstr[1] ""\n'
    no_rule = catalogue('msgid ""\nmsgstr "Language: ru\\n"\n\n' + body)
    with_rule = catalogue(f'msgid ""\nmsgstr "Plural-Forms: {PLURAL_FORMS["en"]}\\n"\n\n' + body)
    cases = [
        (PoExtractor(no_rule), [None, None]),
        (PoExtractor(with_rule), [None, None]),
        (PoExtractor(with_rule, target_locale="en"), [PluralCategory.ONE, PluralCategory.OTHER]),
        (
            PoExtractor(with_rule, "en", mode=Mode.SOURCE),
            [PluralCategory.ONE, PluralCategory.OTHER],
        ),
        # Outside gettext mode the source locale counts: Japanese has one category only.
        (
            PoExtractor(with_rule, "ja", "en", mode=Mode.TARGET_AS_SOURCE),
            [PluralCategory.OTHER, PluralCategory.OTHER],
        ),
    ]
    for extractor, expected in cases:
        assert [d.plural.category for _, d in units(extractor)] == expected


def test_rule_out_of_range_fails_at_the_first_plural_entry(catalogue):
    path = catalogue(
        'msgid ""\nmsgstr "Language: en\\nPlural-Forms: nplurals=2; plural=n;\\n"\n\n'
        'msgid "a"\nmsgstr ""\n\nmsgid "x"\nmsgid_plural "xs"\nmsgstr[0] ""\n'
    )
    items = PoExtractor(path).extract(**RAW)
    assert next(items)[0] == "a"
    with pytest.raises(GettextPluralError, match="Plural expression returned 2, outside 0..1"):
        next(items)


def test_unreadable_plural_forms_fails_only_when_a_plural_entry_needs_it(catalogue):
    header = 'msgid ""\nmsgstr "Language: ro\\nPlural-Forms: nplurals=2; plural=n +;\\n"\n\n'
    singular = catalogue(header + 'msgid "a"\nmsgstr "b"\n')
    assert [i for i, _ in units(PoExtractor(singular))] == ["a"]
    plural = catalogue(
        header + 'msgid "a"\nmsgstr "b"\n\nmsgid "x"\nmsgid_plural "xs"\nmsgstr[0] ""\n'
    )
    items = PoExtractor(plural).extract(**RAW)
    assert next(items)[0] == "a"
    with pytest.raises(GettextPluralError):
        next(items)
    # Without a locale the rule is never needed; the form 1 that nplurals=2 expects is a unit.
    assert len(units(PoExtractor(plural, mode=Mode.SOURCE))) == 3


@pytest.mark.parametrize(
    ("rule", "why"),
    [
        ("nplurals=2; plural=n/0;", "Division by zero in plural expression"),
        ("nplurals=2; plural=n+5;", "Plural expression returned 5, outside 0..1 for n=0"),
        ("nplurals=2; plural=n +;", "Unexpected end of plural expression"),
    ],
)
def test_an_unusable_rule_is_refused_naming_the_file_the_line_and_the_unit(
    catalogue, tmp_path, rule, why
):
    path = catalogue(
        f'msgid ""\nmsgstr "Language: fr\\nPlural-Forms: {rule}\\n"\n\n'
        'msgid "a"\nmsgstr "b"\n\nmsgctxt "menu"\nmsgid "x"\nmsgid_plural "xs"\n'
        'msgstr[0] "y"\nmsgstr[1] "ys"\n'
    )
    # gettext refuses the catalogue too.
    checked = subprocess.run(["msgfmt", "-c", "-o", os.devnull, path], capture_output=True)
    assert checked.returncode != 0
    items = PoExtractor(path).extract(**RAW)
    assert next(items)[0] == "a"
    with pytest.raises(GettextPluralError) as refused:
        next(items)
    assert isinstance(refused.value, ValueError)
    assert str(refused.value) == (
        f"{path}:7: unit 'po-1', a plural message, cannot be given its forms by the header's "
        f"Plural-Forms: {why}: correct the Plural-Forms, as msgfmt -c would ask"
    )


def test_extraction_failures_name_the_file(catalogue):
    path = catalogue('msgid "a"\nmsgstr ""\n\nmsgid "b"\nmsgstr "\\xDFFF"\n')
    items = PoExtractor(path).extract(**RAW)
    assert next(items)[0] == "a"
    with pytest.raises(ValueError, match=f"^{path}:5: PO escape does not encode"):
        next(items)
    with pytest.raises(FileNotFoundError):
        units(PoExtractor(path + ".missing"))


def test_projection_keywords_reach_the_units(catalogue):
    path = catalogue('msgid "%s files"\nmsgstr "%s Dateien"\n')
    ((_, raw),) = units(PoExtractor(path))
    assert (raw.source, raw.tags) == ("%s files", None)
    ((_, projected),) = list(PoExtractor(path).extract())
    assert projected.source != "%s files" and projected.tags is not None
    keywords = {
        "include_tags": True,
        "tag_syntax": TagSyntax.XLIFF_12,
        "runtime_placeholders": True,
    }
    expected = project_items(
        PoExtractor(path)._extract(),
        native_syntax=TagSyntax.HTML,
        unsupported_tags=UnsupportedTagPolicy.ERROR,
        inline_placeholders=True,
        **keywords,
    )
    assert list(PoExtractor(path).extract(**keywords)) == list(expected)


def test_extract_async(catalogue):
    path = catalogue(MODES_CATALOGUE)

    async def collect():
        got = []
        async with PoExtractor(path).extract_async(**RAW) as bridge:
            async for batch in bridge:
                got.extend(batch if isinstance(batch, list) else [batch])
        return got

    assert [i for i, _ in asyncio.run(collect())] == [i for i, _ in units(PoExtractor(path))]


def test_id_spool_leaves_no_name_after_early_close(catalogue, tmp_path, monkeypatch):
    spools = tmp_path / "spools"
    spools.mkdir()
    monkeypatch.setenv("TMPDIR", str(spools))
    body = "".join(f'msgid "m{n}"\nmsgstr ""\n\n' for n in range(5000))
    path = catalogue(body + 'msgid "m1"\nmsgstr ""\n')
    items = PoExtractor(path).extract(**RAW)
    for _ in range(4096):
        next(items)
    assert next(items)[0] == "m4096", "the 4097th id moves the registry to its spool"
    assert list(spools.iterdir()) == [], "the spool has no name in the temporary folder"
    items.close()
    all_ids = [i for i, _ in units(PoExtractor(path))]
    assert all_ids[-1] == "m1#2" and len(set(all_ids)) == 5001
    assert list(spools.iterdir()) == []


def test_closing_the_raw_stream_releases_the_spool_at_once(catalogue):
    path = catalogue("".join(f'msgid "m{n}"\nmsgstr ""\n\n' for n in range(4100)))
    stream = PoExtractor(path)._extract()
    for _ in range(4097):
        next(stream)
    assert stream._id_spilled
    stream.close()
    assert not stream._id_spilled, "released by close, not only when the stream is freed"
    assert list(stream) == []
