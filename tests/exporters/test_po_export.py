"""The PO exporter, judged by msgfmt, msgcmp and polib."""

import asyncio
import json
import os
import shutil
import subprocess
import threading

import polib
import pytest
from gettext_judge import refused_units

from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    Plural,
    PluralCategory,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)
from pavix.exporters import export_po, export_po_async
from pavix.importers import import_po
from pavix.io.atomic import AsyncExportCancelled


def gettext_tool(*arguments):
    if shutil.which(arguments[0]) is None:
        pytest.fail(f"{arguments[0]} is missing: scripts/apt-packages.txt installs gettext")
    return subprocess.run(list(arguments), capture_output=True, text=True)


def msgfmt_accepts(path):
    done = gettext_tool("msgfmt", "-c", "-o", "/dev/null", str(path))
    assert done.returncode == 0, done.stderr


def entries(path):
    return [
        (
            e.msgctxt,
            e.msgid,
            e.msgid_plural,
            e.msgstr,
            e.msgstr_plural,
            e.obsolete,
            sorted(e.flags),
            e.occurrences,
            e.comment,
            e.tcomment,
            e.previous_msgctxt,
            e.previous_msgid,
            e.previous_msgid_plural,
        )
        for e in polib.pofile(str(path))
    ]


def test_corpus_catalogues_round_trip(corpus, tmp_path):
    for original in sorted((corpus / "po").iterdir()):
        written = tmp_path / original.name
        export_po(import_po(str(original), progress=False), written)
        msgfmt_accepts(written)
        compared = gettext_tool(
            "msgcmp", "--use-fuzzy", "--use-untranslated", str(original), str(written)
        )
        assert compared.returncode == 0, (original.name, compared.stderr)
        assert entries(written) == entries(original), original.name
        assert polib.pofile(str(written)).metadata == polib.pofile(str(original)).metadata


def multi_target():
    units = {
        "greeting": Data("Hello", targets={"de": TargetData("Hallo"), "fr": TargetData("Salut")}),
        "bye": Data("Bye", targets={"de": TargetData("Tschüss")}),
    }
    return BaseStructure(
        source_locale="en", target_locale=None, target_locales=("de", "fr", "de"), data=units
    )


@pytest.mark.parametrize("streamed", [False, True])
def test_one_catalogue_per_locale(tmp_path, streamed):
    document = multi_target()
    if streamed:
        document = StreamingStructure(
            source_locale="en",
            target_locale=None,
            target_locales=("de", "fr"),
            items=iter(document.data.items()),
        )
    export_po(document, tmp_path / "out")
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["de.po", "fr.po"]
    for locale, translations in (
        ("de", {"Hello": "Hallo", "Bye": "Tschüss"}),
        ("fr", {"Hello": "Salut", "Bye": ""}),
    ):
        path = tmp_path / "out" / f"{locale}.po"
        msgfmt_accepts(path)
        catalogue = polib.pofile(str(path))
        assert catalogue.metadata["Language"] == locale
        assert catalogue.metadata["Plural-Forms"].startswith("nplurals=")
        assert {e.msgid: e.msgstr for e in catalogue} == translations


@pytest.mark.parametrize(
    ("locales", "name", "message"),
    [
        (("de",), "out.po", "PO export needs a selected target locale for a single .po path"),
        (("pt-BR", "pt-br"), "out", "Target locales produce colliding PO output filenames"),
        (("de", "../x"), "out", "Unsafe target locale for PO output filename: '../x'"),
        (
            tuple(f"l{i}" for i in range(257)),
            "out",
            "PO export supports at most 256 target locales",
        ),
    ],
)
def test_refused_directory_outputs_create_nothing(tmp_path, locales, name, message):
    document = BaseStructure(
        source_locale="en", target_locale=None, target_locales=locales, data={"a": Data("a")}
    )
    with pytest.raises(ValueError, match=message):
        export_po(document, tmp_path / name)
    assert list(tmp_path.iterdir()) == []


def test_selected_locale_writes_one_file_at_the_path(tmp_path):
    document = multi_target()
    selected = BaseStructure(
        source_locale="en",
        target_locale="fr",
        target_locales=document.target_locales,
        data=dict(document.data),
    )
    export_po(selected, tmp_path / "out")
    assert {e.msgid: e.msgstr for e in polib.pofile(str(tmp_path / "out"))} == {
        "Hello": "Salut",
        "Bye": "",
    }


def test_header_defaults(tmp_path):
    document = BaseStructure(
        source_locale="en", target_locale="de", export_origin="tool 1.0", data={}
    )
    export_po(document, tmp_path / "out.po")
    metadata = polib.pofile(str(tmp_path / "out.po")).metadata
    assert list(metadata) == [
        "Content-Type",
        "Content-Transfer-Encoding",
        "Language",
        "Plural-Forms",
        "X-Generator",
    ]
    assert metadata["X-Generator"] == "tool 1.0"
    stored = BaseStructure(
        source_locale="en",
        target_locale="de",
        export_origin="tool 1.0",
        extensions={"po_metadata_json": '{"Plural-Forms": "nplurals=1; plural=0;"}'},
        data={},
    )
    export_po(stored, tmp_path / "stored.po")
    metadata = polib.pofile(str(tmp_path / "stored.po")).metadata
    assert metadata["Plural-Forms"] == "nplurals=1; plural=0;"
    assert "X-Generator" not in metadata


def plural(unit_id, text, target):
    return Data(text, target=target, plural=Plural(variant=unit_id))


def test_sparse_plural_indexes_are_filled(tmp_path):
    units = {"n[0]": plural("n[0]", "one", "один"), "n[2]": plural("n[2]", "many", "много")}
    document = BaseStructure(source_locale="en", target_locale="ru", data=units)
    export_po(document, tmp_path / "out.po")
    msgfmt_accepts(tmp_path / "out.po")
    (entry,) = polib.pofile(str(tmp_path / "out.po"))
    assert entry.msgstr_plural == {0: "один", 1: "", 2: "много"}


RU_HEADER = json.dumps({"Plural-Forms": "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : 1);"})
DE_HEADER = json.dumps({"Plural-Forms": "nplurals=2; plural=(n != 1);"})


def form(target, category=None, **extensions):
    return Data(
        "file", target=target, plural=Plural("files", category=category), extensions=extensions
    )


ONE, FEW = PluralCategory.ONE, PluralCategory.FEW


@pytest.mark.parametrize(
    ("locale", "stored_header", "units", "forms"),
    [
        # No form has an index below the count: the categories place them.
        ("ru", None, {"n[5]": form("a", ONE), "n[7]": form("b", FEW)}, {0: "a", 1: "b", 2: ""}),
        # Forms told apart only by their category.
        (
            "ru",
            None,
            {"x": form("a", ONE, po_entry_index="1"), "y": form("b", FEW, po_entry_index="1")},
            {0: "a", 1: "b", 2: ""},
        ),
        # The category wins over the id's index, an explicit index over both.
        ("ru", None, {"n[0]": form("a", FEW), "n[1]": form("b", ONE)}, {0: "b", 1: "a", 2: ""}),
        (
            "ru",
            None,
            {"n[0]": form("a", FEW, gettext_index="2"), "n[1]": form("b", ONE)},
            {0: "b", 1: "", 2: "a"},
        ),
        # A stored Plural-Forms keeps the document's own indexes: categories are not read.
        (
            "ru",
            RU_HEADER,
            {"n[0]": form("a", FEW), "n[1]": form("b", ONE)},
            {0: "a", 1: "b", 2: ""},
        ),
        # The only form lies past the stored count and holds nothing: form 0 is written empty.
        ("de", DE_HEADER, {"n[2]": form("")}, {0: "", 1: ""}),
        ("de", None, {"n[1]": form("x")}, {0: "x", 1: "x"}),
    ],
)
def test_plural_forms_take_their_gettext_index(tmp_path, locale, stored_header, units, forms):
    extensions = {} if stored_header is None else {"po_metadata_json": stored_header}
    document = BaseStructure(
        source_locale="en", target_locale=locale, extensions=extensions, data=units
    )
    export_po(document, tmp_path / "out.po")
    msgfmt_accepts(tmp_path / "out.po")
    (entry,) = polib.pofile(str(tmp_path / "out.po"))
    assert (entry.msgid, entry.msgid_plural, entry.msgstr_plural) == ("file", "files", forms)


def test_a_translated_form_only_past_the_stored_count_is_refused(tmp_path):
    # Written as form 0 it would say the singular where the unit says the third form.
    document = BaseStructure(
        source_locale="en",
        target_locale="de",
        extensions={"po_metadata_json": DE_HEADER},
        data={"n[2]": form("x")},
    )
    with pytest.raises(ValueError, match=r"msgstr\[2\] is past the nplurals=2") as raised:
        export_po(document, tmp_path / "out.po")
    assert refused_units(raised.value) == ["n[2]"]
    assert not (tmp_path / "out.po").exists()


def test_plural_index_beyond_the_output_limit(tmp_path):
    units = {"n[0]": plural("n[0]", "one", "a"), "n[300]": plural("n[300]", "x", "b")}
    target = tmp_path / "out.po"
    target.write_text("old")
    with pytest.raises(ValueError, match="PO plural entry exceeds the 256-form"):
        export_po(BaseStructure(source_locale="en", target_locale=None, data=units), target)
    assert target.read_text() == "old"


def test_repeated_source_gets_a_context_from_its_unit_id(tmp_path):
    units = {"first": Data("Same", target="A"), "second": Data("Same", target="B")}
    export_po(BaseStructure(source_locale="en", target_locale="de", data=units), tmp_path / "o.po")
    msgfmt_accepts(tmp_path / "o.po")
    assert [(e.msgctxt, e.msgid, e.msgstr) for e in polib.pofile(str(tmp_path / "o.po"))] == [
        (None, "Same", "A"),
        ("second", "Same", "B"),
    ]


@pytest.mark.parametrize(
    "document",
    [
        BaseStructure(source_locale="en", target_locale="de\nX-Evil: 1", data={}),
        BaseStructure(source_locale="en", target_locale="de", export_origin="a\rb", data={}),
        BaseStructure(
            source_locale="en",
            target_locale="de",
            extensions={"po_metadata_json": '{"Project-Id-Version": "a\\nX-Evil: 1"}'},
            data={},
        ),
        BaseStructure(
            source_locale="en",
            target_locale="de",
            extensions={"po_metadata_json": '{"Bad\\nKey": "v"}'},
            data={},
        ),
    ],
)
def test_line_breaks_in_header_fields_are_refused(tmp_path, document):
    target = tmp_path / "out.po"
    target.write_text("old")
    with pytest.raises(ValueError, match="contains a line break"):
        export_po(document, target)
    assert target.read_text() == "old"


def test_cancellation_raised_by_the_stream_is_an_error(tmp_path):
    def pairs():
        yield "a", Data("a")
        raise AsyncExportCancelled

    document = StreamingStructure(source_locale="en", target_locale="de", items=pairs())
    with pytest.raises(AsyncExportCancelled):
        export_po(document, tmp_path / "out.po")
    assert list(tmp_path.iterdir()) == []


def test_cancellation_of_the_async_twin(tmp_path):
    target = tmp_path / "out.po"
    target.write_text("old")
    reached, release = threading.Event(), threading.Event()
    drawn_after_cancel = []

    def pairs():
        yield "a", Data("a")
        reached.set()
        release.wait(30)
        for number in range(10_000):
            drawn_after_cancel.append(number)
            yield f"late{number}", Data(f"late{number}")

    async def run():
        document = StreamingStructure(source_locale="en", target_locale="de", items=pairs())
        task = asyncio.ensure_future(export_po_async(document, target))
        await asyncio.get_running_loop().run_in_executor(None, reached.wait, 30)
        task.cancel()
        await asyncio.sleep(0)
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(run())
    assert target.read_text() == "old"
    assert len(drawn_after_cancel) == 1


def test_async_twin_writes_the_same_catalogue(tmp_path):
    asyncio.run(export_po_async(multi_target(), tmp_path / "a"))
    export_po(multi_target(), tmp_path / "b")
    for name in ("de.po", "fr.po"):
        assert (tmp_path / "a" / name).read_bytes() == (tmp_path / "b" / name).read_bytes()


@pytest.mark.parametrize(
    ("args", "options"),
    [(({"a": 1}, "p"), {}), ((multi_target(), "p"), {"resolve_placeholders": 1})],
)
def test_argument_types(tmp_path, args, options):
    with pytest.raises(TypeError):
        export_po(*args, **options)
    with pytest.raises(TypeError):
        export_po_async(*args, **options)


@pytest.mark.parametrize("directory", [False, True])
@pytest.mark.parametrize(("resolve", "shown"), [(True, "Hello %s"), (False, "Hello {PAVIX_P1}")])
def test_placeholders_are_resolved_or_literalized(tmp_path, directory, resolve, shown):
    from pavix import placeholders

    unit = placeholders.project_data(Data("Hello %s"))
    if directory:
        document = BaseStructure(
            source_locale="en", target_locale=None, target_locales=("de", "fr"), data={"k": unit}
        )
        written = [tmp_path / "out" / "de.po", tmp_path / "out" / "fr.po"]
    else:
        document = BaseStructure(source_locale="en", target_locale="de", data={"k": unit})
        written = [tmp_path / "out"]
    export_po(document, tmp_path / "out", resolve_placeholders=resolve)
    for path in written:
        assert [e.msgid for e in polib.pofile(str(path))] == [shown]


@pytest.mark.parametrize(
    ("extensions", "expected"),
    [({"po_msgctxt": "explicit"}, "explicit"), ({}, "from-comment")],
)
def test_explicit_context_wins_over_a_comment_context(tmp_path, extensions, expected):
    from pavix.data.structure import Comment

    unit = Data(
        "Open", comments=[Comment("note", context_key="from-comment")], extensions=extensions
    )
    export_po(
        BaseStructure(source_locale="en", target_locale="de", data={"k": unit}), tmp_path / "o"
    )
    assert [e.msgctxt for e in polib.pofile(str(tmp_path / "o"))] == [expected]


def write(tmp_path, units, locale="de", extensions=None):
    target = tmp_path / "out.po"
    document = BaseStructure(
        source_locale="en", target_locale=locale, data=units, extensions=extensions or {}
    )
    export_po(document, target)
    return target


@pytest.mark.parametrize(
    ("extensions", "obsolete"),
    [
        ({"po_obsolete": " Yes "}, True),
        ({"obsolete": "1"}, True),
        ({"po_obsolete": "", "obsolete": "true"}, False),
        ({"po_obsolete": "no"}, False),
        ({}, False),
    ],
)
def test_obsolete_entries(tmp_path, extensions, obsolete):
    unit = Data(
        "Gone",
        target="Weg",
        comments=[Comment("a note")],
        extensions={"po_msgid": "Gone", "flags": "c-format", **extensions},
    )
    target = write(tmp_path, {"Gone": unit, "Kept": Data("Kept", target="Da")})
    msgfmt_accepts(target)
    catalogue = polib.pofile(str(target))
    gone = next(entry for entry in catalogue if entry.msgid == "Gone")
    assert (gone.obsolete, gone.msgstr, gone.comment, gone.flags) == (
        obsolete,
        "Weg",
        "a note",
        ["c-format"],
    )
    lines = target.read_text(encoding="utf-8").splitlines()
    # Comment lines stay as they are; keyword lines of an obsolete entry are prefixed.
    assert ('#~ msgid "Gone"' in lines) is obsolete
    assert "#. a note" in lines


def plural_unit(variant, target, **extensions):
    return Data(variant, target=target, plural=Plural(variant=variant), extensions=extensions)


def many(count, text):
    return ", ".join(f"{text}{index}" for index in range(count))


@pytest.mark.parametrize(
    ("unit_id", "unit", "message"),
    [
        (
            "u",
            Data("s", extensions={"flags": many(65537, "f")}),
            "PO entry exceeds the 65536-flag limit",
        ),
        (
            "u",
            Data("s", extensions={"references": many(65537, "a.c:")}),
            "PO entry exceeds the 65536-reference limit",
        ),
        (
            "u",
            Data("s", comments=[Comment("c")] * 65537),
            "PO entry exceeds the 65536-comment limit",
        ),
        (
            "u",
            Data("s", extensions={"po_previous": "\n".join(['msgid "x"'] * 65537)}),
            "PO entry exceeds the 65536-previous-line limit",
        ),
        (
            "u",
            Data("s", extensions={"po_previous": "x" * 16777217}),
            "PO previous fields exceeds the 16777216-byte rendering limit",
        ),
        (
            "u",
            Data("a" * 8388608, target="b" * 8388609),
            "PO entry exceeds the 16777216-byte rendering limit",
        ),
        (
            "é" * 4194300,
            Data("other"),
            "PO unit ID exceeds the 8388599-byte marker limit",
        ),
        (
            "n[4294967296]",
            plural_unit("n", "x"),
            "Gettext plural index must not exceed 4294967295, got 4294967296",
        ),
        ("n", plural_unit("n", "x", gettext_index="3.0"), "Invalid gettext plural index: '3.0'"),
        (
            "n",
            plural_unit("n", "x", gettext_index="-1"),
            "Gettext plural index must be between 0 and 4294967295, got -1",
        ),
    ],
)
def test_entry_limits_leave_the_old_file(tmp_path, unit_id, unit, message):
    target = tmp_path / "out.po"
    target.write_text("old")
    with pytest.raises(ValueError) as raised:
        export_po(
            BaseStructure(source_locale="en", target_locale="de", data={unit_id: unit}), target
        )
    assert str(raised.value) == message
    assert target.read_text() == "old"
    assert os.listdir(tmp_path) == ["out.po"]


@pytest.mark.parametrize(
    ("unit", "check"),
    [
        (Data("s", extensions={"flags": many(65536, "f")}), lambda e: len(e.flags) == 65536),
        (
            Data("s", extensions={"references": many(65536, "a.c:")}),
            lambda e: len(e.occurrences) == 65536,
        ),
        (Data("s", comments=[Comment("c")] * 65536), lambda e: e.comment.count("c") >= 65536),
        (plural_unit("n", "x", gettext_index=" 0_3 "), lambda e: e.msgstr_plural[3] == "x"),
    ],
)
def test_entries_at_the_limits_are_written(tmp_path, unit, check):
    # A header that counts four plural forms: msgfmt takes a translated plural message only
    # under a header that counts its forms.
    header = {"Plural-Forms": "nplurals=4; plural=(n==1 ? 0 : n==2 ? 1 : n==3 ? 2 : 3);"}
    extensions = {"po_metadata_json": json.dumps(header)}
    (entry,) = polib.pofile(str(write(tmp_path, {"u": unit}, locale=None, extensions=extensions)))
    assert check(entry)


def test_metadata_field_limit(tmp_path):
    fields = {f"X-Field-{index}": "v" for index in range(4097)}
    document = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={"a": Data("a")},
        extensions={"po_metadata_json": json.dumps(fields)},
    )
    with pytest.raises(ValueError, match="^PO metadata exceeds the 4096-field limit$"):
        export_po(document, tmp_path / "out.po")


@pytest.fixture(params=[0, 300, None], ids=["on-disk", "moved-part-way", "in-memory"])
def spool_budget(request, monkeypatch):
    """Entries are held in memory up to a budget, then move into the spool database; the
    catalogue must not depend on where that happens."""
    import functools

    from pavix import _nativeformat

    if request.param is not None:
        native = functools.partial(
            _nativeformat.export_po_stream, spool_memory_budget=request.param
        )
        monkeypatch.setattr(_nativeformat, "export_po_stream", native)
    return request.param


def test_spooled_entries_keep_the_order_of_first_appearance(tmp_path, spool_budget):
    units = {
        "a[0]": plural_unit("apples", "ein Apfel"),
        "b": Data("Banana", target="Banane", status=TranslationStatus.DRAFT),
        "c[1]": Data("c", plural=Plural(variant=""), target="c-form"),
        "a[1]": plural_unit("apples", "Äpfel"),
        "b[1]": Data("b one", target="B"),
    }
    target = write(tmp_path, units)
    msgfmt_accepts(target)
    catalogue = [
        (e.msgid, e.msgid_plural, e.msgstr, e.msgstr_plural, e.flags)
        for e in polib.pofile(str(target))
    ]
    assert catalogue == [
        ("apples", "apples", "", {0: "ein Apfel", 1: "Äpfel"}, []),
        ("Banana", "", "Banane", {}, ["fuzzy"]),
        # A plural message without a plural source takes its msgid for one; form 0 carries
        # the translation of the unit that made the entry until a form 0 of its own comes.
        ("c", "c", "", {0: "c-form", 1: "c-form"}, []),
        ("b one", "", "B", {}, []),
    ]


def test_spool_leaves_nothing_behind(tmp_path, monkeypatch, spool_budget):
    spool_root = tmp_path / "tmp"
    spool_root.mkdir()
    monkeypatch.setenv("TMPDIR", str(spool_root))

    def units(fail):
        yield "a", Data("a", target="A")
        yield "n[0]", plural_unit("n", "x")
        if fail:
            yield "bad", Data("s", extensions={"flags": many(65537, "f")})
        yield "n[1]", plural_unit("n", "y")

    for fail in (False, True):
        document = StreamingStructure(source_locale="en", target_locale="de", items=units(fail))
        if fail:
            with pytest.raises(ValueError, match="flag limit"):
                export_po(document, tmp_path / "failed.po")
        else:
            export_po(document, tmp_path / "out.po")
        assert list(spool_root.iterdir()) == []
    assert [(e.msgid, e.msgstr_plural) for e in polib.pofile(str(tmp_path / "out.po"))][1] == (
        "n",
        {0: "x", 1: "y"},
    )
    assert not (tmp_path / "failed.po").exists()


def export_reimport_export(tmp_path, unit):
    """The catalogue written for `unit`, and the one written again after reading it back."""
    first = write(tmp_path, {"u": unit}, locale=None)
    second = tmp_path / "again.po"
    export_po(import_po(str(first)), second)
    return first, second


@pytest.mark.parametrize(
    ("previous", "expected"),
    [
        ('msgid "old"\n"er"\nmsgctxt "c"', ("c", "older", None)),
        ('"lost"\nmsgid "x"', (None, "x", None)),
        ('  msgid_plural  "olds" \r\nmsgid "a\\tb\\"q"', (None, 'a\tb"q', "olds")),
        ('msgid\t"x"\n# note\n\nmsgid "y"\nmsgid "z"', (None, "z", None)),
        ('msgid "a\\101\\x42\\q"', (None, "aABq", None)),
        ('msgctxt ""\nmsgid ""\n"one\\n"\n"two"', ("", "one\ntwo", None)),
        ('msgid "caf\\303\\251"', (None, "café", None)),
    ],
)
def test_previous_strings_are_decoded_and_rewritten(tmp_path, previous, expected):
    for path in export_reimport_export(tmp_path, Data("s", extensions={"po_previous": previous})):
        msgfmt_accepts(path)
        (entry,) = polib.pofile(str(path))
        assert (entry.previous_msgctxt, entry.previous_msgid, entry.previous_msgid_plural) == (
            expected
        )


@pytest.mark.parametrize(
    ("previous", "message"),
    [
        ("msgid foo", "Invalid previous PO string literal: 'foo'"),
        ("msgid \"it's", "Invalid previous PO string literal: '\"it\\'s'"),
        ('msgid "a\\"', "Previous PO string ends with an escape prefix"),
        ('msgid "\\x"', "Invalid previous PO hexadecimal escape: \\x"),
        ('msgid "\\xg"', "Invalid previous PO hexadecimal escape: \\xg"),
    ],
)
def test_malformed_previous_strings(tmp_path, previous, message):
    with pytest.raises(ValueError) as raised:
        write(tmp_path, {"u": Data("s", extensions={"po_previous": previous})})
    assert str(raised.value) == message


def test_header_previous_strings_are_decoded(tmp_path):
    target = tmp_path / "out.po"
    document = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={"u": Data("s")},
        extensions={"po_header_previous": 'msgid "o"\n"ld"'},
    )
    export_po(document, target)
    msgfmt_accepts(target)
    assert '#| msgid "old"\n' in target.read_text()


@pytest.mark.parametrize(
    ("references", "occurrences"),
    [
        ("a.c:1, b.c, :5", [("a.c", "1"), ("b.c", ""), ("", "5")]),
        # A final ":" is the path's own, as gettext's tools read "#: src/a.c:".
        ("a:b:7,src/a.c:", [("a:b", "7"), ("src/a.c:", "")]),
        (" , ,x.c:2,,y.c", [("x.c", "2"), ("y.c", "")]),
        # A comma inside a path stays: only one before white space or after a line number
        # separates.
        ("a,b.c:12, d.c:3,e.c", [("a,b.c", "12"), ("d.c", "3"), ("e.c", "")]),
        ("src/x,y.c:7 lib/x:hand:from:", [("src/x,y.c", "7"), ("lib/x:hand:from:", "")]),
        ("", []),
    ],
)
def test_references_are_split_at_commas(tmp_path, references, occurrences):
    unit = Data("s", extensions={"references": references})
    for path in export_reimport_export(tmp_path, unit):
        msgfmt_accepts(path)
        (entry,) = polib.pofile(str(path))
        assert entry.occurrences == occurrences


@pytest.mark.parametrize(
    ("target_locale", "target", "targets", "msgstr"),
    [
        ("de", None, {"fr": "Faux", "de": "Hallo"}, "Hallo"),
        ("de", "Hallo", {"fr": "Faux", "de": "Hallo"}, "Hallo"),
        ("de", "Alt", {"fr": "Faux"}, "Alt"),
        ("de", None, {"fr": "Faux"}, ""),
        (None, "Alt", {"de": "Hallo"}, "Alt"),  # no locale: the legacy target first
        (None, None, {"de": "Hallo"}, "Hallo"),  # then the only entry
        (None, "Alt", {}, "Alt"),
    ],
)
def test_the_translation_is_the_one_every_writer_selects(
    tmp_path, target_locale, target, targets, msgstr
):
    """The selected locale's entry of Data.targets, else the legacy target; with no locale
    selected, the legacy target, else the only entry: the rule of every writer."""
    unit = Data("Hello", target=target, targets={k: TargetData(v) for k, v in targets.items()})
    doc = BaseStructure(source_locale="en", target_locale=target_locale, data={"a": unit})
    export_po(doc, tmp_path / "out.po")
    assert [e.msgstr for e in polib.pofile(str(tmp_path / "out.po"))] == [msgstr]


KEPT_LINES = """msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Language: de\\n"

#: lib/x:hand:from: a,b.c:12 d.c:3
#: src/file,with,comma.c:7
#|\tmsgid "old"
msgid "new"
msgstr "neu"

#| msgctxt\t"ctx"
#|  msgid\t"o2"
msgid "n2"
msgstr "x"
"""


@pytest.mark.parametrize("through", [None, "xliff", "tmx"])
def test_references_and_previous_lines_survive_as_polib_reads_them(tmp_path, through):
    """A reference's final ":", a comma inside a path and a tab after a "#|" keyword are the
    catalogue's own: PO to PO (directly or through XLIFF or TMX) keeps them."""
    from pavix import parse

    original = tmp_path / "in.po"
    original.write_text(KEPT_LINES, encoding="utf-8")
    document = import_po(str(original))
    if through:
        middle = tmp_path / f"middle.{through}"
        getattr(parse.write, through)(document, str(middle))
        document = getattr(parse, through)(str(middle))
    output = tmp_path / "out.po"
    export_po(document, output)
    msgfmt_accepts(output)

    def kept(path):
        return [
            (e.msgid, e.occurrences, e.previous_msgctxt, e.previous_msgid)
            for e in polib.pofile(str(path))
        ]

    assert kept(output) == kept(original)
    assert kept(original)[0][1][0] == ("lib/x:hand:from:", "")
    assert kept(original)[1][2:] == ("ctx", "o2")
