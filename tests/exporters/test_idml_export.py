"""The IDML exporter: translated packages read back by the IDML reader, compared member by
member with zipfile, tested with unzip and xmllint; per-locale packages and refusals."""

import asyncio
import os
import random
import shutil
import subprocess
import tempfile
import zipfile

import pytest
from lxml import etree

from pavix.data.structure import (
    BaseStructure,
    CodePart,
    Data,
    StreamingStructure,
    Tags,
    TargetData,
    TextPart,
)
from pavix.exporters import export_idml, export_idml_async
from pavix.importers import import_idml

NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
BOLD = "CharacterStyle/Bold"


def story(body):
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        f'<idPkg:Story xmlns:idPkg="{NS}" DOMVersion="8.0"><Story Self="u1">{body}</Story>'
        "</idPkg:Story>"
    )


def run(content, style=None):
    applied = "" if style is None else f' AppliedCharacterStyle="{style}"'
    return f"<CharacterStyleRange{applied}>{content}</CharacterStyleRange>"


def text(value):
    return f"<Content>{value}</Content>"


def paragraph(*runs):
    return (
        '<ParagraphStyleRange AppliedParagraphStyle="P">' + "".join(runs) + "</ParagraphStyleRange>"
    )


BODY = (
    paragraph(run(text("Hello world")))
    + paragraph(run(text("Click ")), run(text("here"), BOLD), run(text(" to go")))
    + paragraph(
        run(text("Table:") + "<Table><Cell>" + paragraph(run(text("Cell one"))) + "</Cell></Table>")
    )
    + paragraph(run(text("Noted") + "<Footnote>" + paragraph(run(text("A note"))) + "</Footnote>"))
    + paragraph(run(text("Line") + "<Br/>" + text("two")))
    + paragraph(run(text("   ")))
    + paragraph(run(text("Untouched")))
    # A paragraph whose only text is in a nested one gives no unit and takes no number.
    + paragraph(run("<Table><Cell>" + paragraph(run(text("Only cell"))) + "</Cell></Table>"))
    + paragraph(run(text("Last one")))
)

GERMAN = {
    "Hello world": "Hallo Welt",
    "Table:": "Tabelle:",
    "Cell one": "Zelle eins",
    "Noted": "Vermerkt",
    "A note": "Eine Notiz",
    "Line\ntwo": "Zeile\nzwei",
    "Only cell": "Nur Zelle",
    "Last one": "Letzter",
}


def write_package(path, stories, extra=None):
    with zipfile.ZipFile(path, "w") as archive:
        archive.comment = b"kept with the package"
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", '<?xml version="1.0"?><Document/>', zipfile.ZIP_DEFLATED)
        for name, xml in stories.items():
            archive.writestr(name, xml, zipfile.ZIP_DEFLATED)
        for name, data in (extra or {}).items():
            archive.writestr(name, data, zipfile.ZIP_DEFLATED)
    return path


@pytest.fixture
def package(tmp_path):
    return write_package(
        tmp_path / "source.idml",
        {
            "Stories/Story_u1.xml": story(BODY),
            "Stories/Story_u2.xml": story(paragraph(run(text("Other")))),
        },
        {"Resources/Fonts.xml": b"<Fonts/>", "Links/image.bin": bytes(range(256))},
    )


def translate(document, table, locale=None):
    for unit in document.data.values():
        if unit.source in table:
            if locale is None:
                unit.target = table[unit.source]
            else:
                unit.targets[locale] = TargetData(table[unit.source])
    return document


def story_tree(path, name="Stories/Story_u1.xml"):
    with zipfile.ZipFile(path) as archive:
        return etree.fromstring(archive.read(name))


def range_texts(path):
    """Per paragraph: the texts of its direct ranges' Content elements."""
    return [
        [
            "".join(c.text or "" for c in csr.iter("Content"))
            for csr in psr.findall("CharacterStyleRange")
        ]
        for psr in story_tree(path).iter("ParagraphStyleRange")
    ]


def test_translated_package_reads_back_with_every_translation(tmp_path, package):
    doc = translate(import_idml(str(package), "en", "de", progress=False), GERMAN)
    out = tmp_path / "out.idml"
    export_idml(doc, out, package)

    back = import_idml(str(out), "de", progress=False)
    source = import_idml(str(package), "en", progress=False)
    assert list(back.data) == list(source.data)
    for unit_id, unit in source.data.items():
        assert back.data[unit_id].source == GERMAN.get(unit.source, unit.source), unit_id

    with zipfile.ZipFile(package) as before, zipfile.ZipFile(out) as after:
        assert after.namelist() == before.namelist()
        assert after.comment == before.comment
        for info in before.infolist():
            copied = after.getinfo(info.filename)
            for field in ("compress_type", "date_time", "external_attr"):
                assert getattr(copied, field) == getattr(info, field), (info.filename, field)
            if info.filename == "Stories/Story_u1.xml":
                continue
            assert after.read(info.filename) == before.read(info)
            assert (copied.CRC, copied.compress_size) == (info.CRC, info.compress_size)
        rewritten = tmp_path / "story.xml"
        rewritten.write_bytes(after.read("Stories/Story_u1.xml"))

    assert subprocess.run(["unzip", "-tq", str(out)], capture_output=True).returncode == 0
    linted = subprocess.run(["xmllint", "--noout", str(rewritten)], capture_output=True, text=True)
    assert linted.returncode == 0, linted.stderr
    # A line break stays where it was; its text goes into the first Content.
    [broken] = [r for r in story_tree(out).iter("CharacterStyleRange") if r.find("Br") is not None]
    assert [(c.tag, c.text) for c in broken] == [
        ("Content", "Zeile\nzwei"),
        ("Br", None),
        ("Content", None),
    ]


def styled_unit(parts):
    unit = Data("Click {PAVIX_P1}here{PAVIX_P2} to go")
    return unit, parts


@pytest.mark.parametrize(
    ("parts", "expected"),
    [
        # Lined up with the source ranges: each range keeps its place and style.
        (
            [TextPart("Klicken Sie "), "open", TextPart("hier"), "close", TextPart(" um zu gehen")],
            ["Klicken Sie ", "hier", " um zu gehen"],
        ),
        # The styled run moved: no position mapping, the whole text goes into the first range.
        (
            ["open", TextPart("Hier"), "close", TextPart(" klicken, um zu gehen")],
            ["Hier klicken, um zu gehen", "", ""],
        ),
    ],
)
def test_styled_translation_keeps_its_order(tmp_path, parts, expected):
    package = write_package(
        tmp_path / "source.idml",
        {
            "Stories/Story_u1.xml": story(
                paragraph(run(text("Click ")), run(text("here"), BOLD), run(text(" to go")))
            )
        },
    )
    doc = import_idml(str(package), "en", "de", progress=False)
    [unit] = doc.data.values()
    codes = {"open": CodePart("t0"), "close": CodePart("t1")}
    unit.tags.target_parts = [codes.get(p, p) if isinstance(p, str) else p for p in parts]
    unit.tags.target_tag_map = dict(unit.tags.source_tag_map)
    unit.target = "".join(
        p.value if isinstance(p, TextPart) else ("{PAVIX_P1}" if p == "open" else "{PAVIX_P2}")
        for p in parts
    )
    out = tmp_path / "out.idml"
    export_idml(doc, out, package)
    assert range_texts(out) == [expected]


def test_per_locale_packages(tmp_path, package):
    doc = import_idml(str(package), "en", progress=False)
    translate(doc, {"Hello world": "Bonjour le monde"}, "fr")
    translate(doc, {"Hello world": "Hallo Welt"}, "de")
    doc.target_locales = ("fr", "de", "fr")
    out = tmp_path / "out"
    export_idml(doc, out, package)
    assert sorted(p.name for p in out.iterdir()) == ["de.idml", "fr.idml"]
    for locale, expected in (("fr", "Bonjour le monde"), ("de", "Hallo Welt")):
        back = import_idml(str(out / f"{locale}.idml"), progress=False)
        assert back.data["Story_u1:p0"].source == expected
        assert back.data["Story_u2:p0"].source == "Other"


def test_one_listed_locale_takes_the_units_own_target(tmp_path, package):
    doc = translate(import_idml(str(package), "en", progress=False), {"Other": "Andere"})
    doc.target_locales = ("de",)
    export_idml(doc, tmp_path / "out", package)
    back = import_idml(str(tmp_path / "out" / "de.idml"), progress=False)
    assert back.data["Story_u2:p0"].source == "Andere"


@pytest.mark.parametrize(
    ("targets", "legacy"),
    [
        ({"de": "Hallo Welt", "fr": "Bonjour le monde"}, None),  # the selected locale's entry
        ({"de": "Hallo Welt"}, "Hallo Welt"),  # the entry for the locale, the legacy equal
        ({"fr": "Bonjour le monde"}, "Hallo Welt"),  # none for the locale: the legacy one
    ],
)
def test_one_package_takes_the_selected_locales_translation(tmp_path, package, targets, legacy):
    doc = import_idml(str(package), "en", "de", progress=False)
    unit = doc.data["Story_u1:p0"]
    unit.target = legacy
    unit.targets = {locale: TargetData(text) for locale, text in targets.items()}
    export_idml(doc, tmp_path / "one.idml", package)
    back = import_idml(str(tmp_path / "one.idml"), progress=False)
    assert back.data["Story_u1:p0"].source == "Hallo Welt"


@pytest.mark.parametrize(
    ("locales", "path", "message"),
    [
        (
            ("de",),
            "out.idml",
            # The output refused is named (<path> stands for it).
            "IDML export needs a selected target locale for a single output path (<path>): "
            "set the "
            "document's target_locale to one of 'de', or give a folder path without a suffix "
            "to write one file per locale",
        ),
        (
            tuple(f"x{i}" for i in range(256)) + ("x0",),
            "out",
            "IDML export supports at most 256 target locales",
        ),
        (("de", "DE"), "out", "IDML target locales produce colliding output filenames"),
        (("a/b",), "out", "unsafe IDML target locale filename: 'a/b'"),
    ],
)
def test_output_plan_refusals(tmp_path, package, locales, path, message):
    doc = BaseStructure(source_locale="en", target_locale=None, target_locales=locales, data={})
    with pytest.raises(ValueError) as raised:
        export_idml(doc, tmp_path / path, package)
    assert str(raised.value) == message.replace("<path>", repr(str(tmp_path / path)))
    assert not (tmp_path / path).exists()


def test_selected_locale_still_counts_the_listed_locales(tmp_path, package):
    locales = tuple(f"x{i}" for i in range(257))
    doc = BaseStructure(source_locale="en", target_locale="x0", target_locales=locales, data={})
    with pytest.raises(ValueError, match="^IDML export supports at most 256 target locales$"):
        export_idml(doc, tmp_path / "one.idml", package)
    export_idml(
        BaseStructure(
            source_locale="en", target_locale="x0", target_locales=locales[:256], data={}
        ),
        tmp_path / "one.idml",
        package,
    )


def test_selected_locale_writes_one_package_whatever_the_suffix(tmp_path, package):
    doc = BaseStructure(
        source_locale="en", target_locale="de", target_locales=("de", "fr"), data={}
    )
    export_idml(doc, tmp_path / "one.idml", package)
    with zipfile.ZipFile(package) as before, zipfile.ZipFile(tmp_path / "one.idml") as after:
        assert [(i.filename, after.read(i)) for i in after.infolist()] == [
            (i.filename, before.read(i)) for i in before.infolist()
        ]


def test_export_over_the_source_package(tmp_path, package):
    doc = translate(import_idml(str(package), "en", "de", progress=False), GERMAN)
    export_idml(doc, package, package)
    back = import_idml(str(package), progress=False)
    assert back.data["Story_u1:p0"].source == "Hallo Welt"


def test_export_over_a_source_past_the_package_bound_is_refused(tmp_path, package):
    # The writer copies a source it replaces only up to the 2 GiB bound the reader checks.
    doc = translate(import_idml(str(package), "en", "de", progress=False), GERMAN)
    with open(package, "r+b") as stream:
        stream.truncate(2 * 1024**3 + 1)  # sparse: nothing is written
    with pytest.raises(ValueError, match="^IDML package exceeds its compressed size limit$"):
        export_idml(doc, package, package)


def hostile(tmp_path, build):
    path = tmp_path / "bad.idml"
    with zipfile.ZipFile(path, "w") as archive:
        build(archive)
    return path


def symlink(archive):
    info = zipfile.ZipInfo("Stories/link.xml")
    info.external_attr = 0o120777 << 16
    archive.writestr(info, "target")


@pytest.mark.parametrize(
    ("build", "message"),
    [
        (lambda a: a.writestr("../evil.xml", "x"), "unsafe IDML ZIP entry: '../evil.xml'"),
        (
            lambda a: (a.writestr("a.xml", "x"), a.writestr("a.xml", "y")),
            "duplicate IDML ZIP entry: a.xml",
        ),
        (symlink, "symbolic-link IDML ZIP entry is not supported: Stories/link.xml"),
        (
            lambda a: a.writestr("big.xml", b"\0" * 3_000_000, zipfile.ZIP_DEFLATED),
            "suspicious compression ratio in IDML ZIP entry: big.xml",
        ),
    ],
)
def test_hostile_packages_are_refused(tmp_path, build, message):
    import warnings

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        source = hostile(tmp_path, build)
    doc = BaseStructure(source_locale="en", target_locale="de", data={})
    with pytest.raises(ValueError) as raised:
        export_idml(doc, tmp_path / "out.idml", source)
    assert str(raised.value) == message
    assert not (tmp_path / "out.idml").exists()


@pytest.mark.parametrize(
    ("unit_id", "story_path", "message"),
    [
        (
            "Story_u1:p0",
            "../Stories/Story_u1.xml",
            "unsafe IDML translation story path: '../Stories/Story_u1.xml'",
        ),
        ("x" * 4097, "Stories/Story_u1.xml", "IDML translation unit ID exceeds its size limit"),
    ],
)
def test_unit_refusals(tmp_path, package, unit_id, story_path, message):
    unit = Data("Hello world", "Hallo", extensions={"story": story_path})
    doc = BaseStructure(source_locale="en", target_locale="de", data={unit_id: unit})
    with pytest.raises(ValueError) as raised:
        export_idml(doc, tmp_path / "out.idml", package)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    ("unit_id", "story_path", "changed"),
    [
        ("Story_u1:p007", "Stories/Story_u1.xml", False),  # paragraph 7, not paragraph 0
        ("Story_u1:p0", "Stories/Story_u1.xml", True),
        ("Story_u1:p00", "Stories/Story_u1.xml", True),
        # No paragraph of the package for the translation: the export fails, naming the unit.
        ("Story_u1:p-1", "Stories/Story_u1.xml", None),
        ("Story_u1:p", "Stories/Story_u1.xml", None),
        ("Story_u1:p٠", "Stories/Story_u1.xml", None),  # a non-ASCII digit
        ("Story_u1:p0", "Stories/Story_u9.xml", None),  # the id and the story disagree
        ("Story_u1:p0", "", None),
        ("Story_u9:p0", "Stories/Story_u9.xml", None),  # names no member of the package
        ("Story_u2:p1", "Stories/Story_u2.xml", None),  # the Story has paragraph 0 only
        ("Story_u1:p0" + "0" * 4085, "Stories/Story_u1.xml", True),  # 4096 bytes: accepted
    ],
)
def test_units_tie_to_paragraphs_by_id_and_story(tmp_path, package, unit_id, story_path, changed):
    unit = Data("Hello world", "Hallo Welt", extensions={"story": story_path})
    doc = BaseStructure(source_locale="en", target_locale="de", data={unit_id: unit})
    out = tmp_path / "out.idml"
    if changed is None:
        with pytest.raises(ValueError) as raised:
            export_idml(doc, out, package)
        assert str(package) in str(raised.value)
        assert f"no place for the translation of unit {unit_id!r}" in str(raised.value)
        assert not out.exists()
        return
    export_idml(doc, out, package)
    back = import_idml(str(out), progress=False)
    assert (back.data["Story_u1:p0"].source == "Hallo Welt") is changed


@pytest.mark.parametrize(
    ("second_id", "second", "streaming", "per_locale"),
    [
        ("Story_u1:p00", "Servus Welt", False, False),  # one paragraph by two spellings
        ("Story_u1:p0", "Servus Welt", True, False),  # a stream repeating the id
        ("Story_u1:p00", "Servus Welt", False, True),  # in one locale's package of a set
        ("Story_u1:p00", "Hallo Welt", False, False),  # the same translation twice is kept
        ("Story_u1:p0", "Hallo Welt", True, True),
    ],
)
def test_two_units_aimed_at_one_paragraph(
    tmp_path, package, second_id, second, streaming, per_locale
):
    story_path = {"story": "Stories/Story_u1.xml"}

    def unit(text):
        if per_locale:
            return Data("Hello world", targets={"de": TargetData(text)}, extensions=story_path)
        return Data("Hello world", text, extensions=story_path)

    items = [("Story_u1:p0", unit("Hallo Welt")), (second_id, unit(second))]
    selected = None if per_locale else "de"
    listed = ("fr", "de") if per_locale else ()
    if streaming:
        doc = StreamingStructure("en", selected, iter(items), target_locales=listed)
    else:
        doc = BaseStructure("en", selected, dict(items), target_locales=listed)
    out = tmp_path / ("out" if per_locale else "out.idml")
    if second != "Hallo Welt":
        with pytest.raises(ValueError) as raised:
            export_idml(doc, out, package)
        assert str(raised.value) == (
            f"IDML regeneration of {str(package)!r}: the original has no place for the"
            f" translation of unit {second_id!r}: its paragraph takes the translation of unit"
            " 'Story_u1:p0'"
        )
        assert not out.exists() or not any(out.iterdir())
        return
    export_idml(doc, out, package)
    back = import_idml(str(out / "de.idml" if per_locale else out), progress=False)
    assert back.data["Story_u1:p0"].source == "Hallo Welt"


@pytest.mark.parametrize(
    ("resolve", "expected"), [(True, "Hallo {name}"), (False, "Hallo {PAVIX_P1}")]
)
def test_placeholders_resolved_or_kept_as_tokens(tmp_path, resolve, expected):
    package = write_package(
        tmp_path / "s.idml", {"Stories/Story_u1.xml": story(paragraph(run(text("Hello {name}"))))}
    )
    doc = import_idml(str(package), "en", "de", progress=False)
    [unit] = doc.data.values()
    unit.target = "Hallo {PAVIX_P1}"
    unit.tags = Tags(
        dict(unit.tags.source_tag_map),
        dict(unit.tags.source_tag_map),
        list(unit.tags.source_parts),
        [TextPart("Hallo "), unit.tags.source_parts[1]],
    )
    export_idml(doc, tmp_path / "out.idml", package, resolve_placeholders=resolve)
    assert range_texts(tmp_path / "out.idml") == [[expected]]


def test_working_directory_is_removed(tmp_path, package, monkeypatch):
    work = tmp_path / "tmp"
    work.mkdir()
    monkeypatch.setenv("TMPDIR", str(work))
    monkeypatch.setattr(tempfile, "tempdir", None)
    doc = translate(import_idml(str(package), "en", "de", progress=False), GERMAN)
    export_idml(doc, package, package)  # staged through the working directory
    with pytest.raises(ValueError):
        export_idml(
            doc, tmp_path / "x.idml", write_package(tmp_path / "bad.idml", {}, {"../a": b""})
        )
    assert os.listdir(work) == []


def test_async_twin(tmp_path, package):
    doc = translate(import_idml(str(package), "en", "de", progress=False), GERMAN)
    export_idml(doc, tmp_path / "a.idml", package)
    asyncio.run(export_idml_async(doc, tmp_path / "b.idml", package))
    with zipfile.ZipFile(tmp_path / "a.idml") as a, zipfile.ZipFile(tmp_path / "b.idml") as b:
        assert [a.read(n) for n in a.namelist()] == [b.read(n) for n in b.namelist()]


def test_tools_are_installed():
    assert shutil.which("unzip") and shutil.which("xmllint")


def test_cancelled_export_writes_nothing(tmp_path, package, monkeypatch):
    from pavix.data.structure import StreamingStructure

    work = tmp_path / "tmp"
    work.mkdir()
    monkeypatch.setenv("TMPDIR", str(work))
    monkeypatch.setattr(tempfile, "tempdir", None)
    started = asyncio.Event()

    def items():
        for i in range(100_000):
            if i == 10:
                loop.call_soon_threadsafe(started.set)
            yield f"Story_u1:p{i}", Data("x", "y", extensions={"story": "Stories/Story_u1.xml"})

    async def run():
        doc = StreamingStructure(source_locale="en", target_locale="de", items=items())
        task = asyncio.ensure_future(export_idml_async(doc, tmp_path / "out.idml", package))
        await started.wait()
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task

    loop = asyncio.new_event_loop()
    try:
        loop.run_until_complete(run())
    finally:
        loop.close()
    assert not (tmp_path / "out.idml").exists()
    assert os.listdir(work) == []


@pytest.mark.parametrize("stream", [False, True])
@pytest.mark.parametrize(
    ("extra", "packages"), [("it", ["de.idml", "it.idml"]), ("../evil", None), ("a/b", None)]
)
def test_a_locale_only_the_units_carry(tmp_path, package, extra, packages, stream):
    """Exported like a listed one when it is a safe name; else nothing is written. A streamed
    document too."""
    doc = import_idml(str(package), "en", progress=False)
    translate(doc, {"Other": "Andere"}, "de")
    translate(doc, {"Other": "Altro"}, extra)
    doc.target_locales = ("de",)
    if stream:
        doc = StreamingStructure(
            source_locale="en",
            target_locale=None,
            target_locales=("de",),
            items=iter(list(doc.data.items())),
            extensions=dict(doc.extensions),
        )
    out = tmp_path / "out"
    if packages is None:
        with pytest.raises(ValueError, match="^Unsafe target locale for IDML output: "):
            export_idml(doc, out, package)
        assert not out.exists()
        return
    export_idml(doc, out, package)
    assert sorted(p.name for p in out.iterdir()) == packages
    for name, expected in (("de.idml", "Andere"), ("it.idml", "Altro")):
        back = import_idml(str(out / name), progress=False)
        assert back.data["Story_u2:p0"].source == expected


def test_a_failed_package_publishes_none_of_the_set(tmp_path, package, monkeypatch):
    from pavix._output import atomic

    doc = import_idml(str(package), "en", progress=False)
    translate(doc, {"Other": "Andere"}, "de")
    translate(doc, {"Other": "Altro"}, "it")
    doc.target_locales = ("de", "it")
    out = tmp_path / "out"
    out.mkdir()
    (out / "de.idml").write_bytes(b"old")
    native = atomic.atomic_output_path
    calls = []

    def second_fails(path, *args, **kwargs):
        calls.append(path)
        if len(calls) == 2:
            raise OSError("disk full")
        return native(path, *args, **kwargs)

    monkeypatch.setattr(atomic, "atomic_output_path", second_fails)
    with pytest.raises(OSError, match="disk full"):
        export_idml(doc, out, package)
    assert len(calls) == 2
    assert sorted(p.name for p in out.iterdir()) == ["de.idml"]
    assert (out / "de.idml").read_bytes() == b"old"


def cut_at(where):
    """A change that cuts the package where ``where(path, info)`` says: ``info`` is the story's
    entry as zipfile reads it."""

    def cut(path):
        with zipfile.ZipFile(path) as archive:
            at = where(path, archive.getinfo("Stories/Story_u1.xml"))
        with open(path, "r+b") as source:
            source.truncate(at)

    return cut


CUTS = {
    # The story's local header, read only when the story is opened, long after the directory.
    "story-header": cut_at(lambda path, info: info.header_offset + 10),
    "story-data": cut_at(lambda path, info: info.header_offset + 30 + len(info.filename) + 5),
    "copied-member": cut_at(lambda path, info: os.path.getsize(path) // 2),
    "directory": cut_at(lambda path, info: os.path.getsize(path) - 30),
}


def rewritten(path):
    """The same size, its member data overwritten where it stands."""
    data = bytearray(path.read_bytes())
    data[40:-200] = bytes(len(data) - 240)
    with open(path, "r+b") as source:
        source.write(data)


@pytest.mark.parametrize(
    "change", [*CUTS.values(), rewritten], ids=[*(f"cut-{name}" for name in CUTS), "rewritten"]
)
def test_a_source_changed_during_the_export_is_named_as_changed(tmp_path, change):
    # A member past what any read buffer holds, copied raw after the stories.
    package = write_package(
        tmp_path / "source.idml",
        {"Stories/Story_u1.xml": story(BODY)},
        {"Links/image.bin": random.Random(7).randbytes(1 << 20)},
    )
    doc = translate(import_idml(str(package), "en", progress=False), GERMAN)

    def items():
        # The package was opened before the first unit is taken; it changes after that.
        change(package)
        yield from doc.data.items()

    stream = StreamingStructure(source_locale="en", target_locale="de", items=items())
    with pytest.raises(ValueError) as caught:
        export_idml(stream, tmp_path / "out.idml", package)
    assert str(caught.value) == (
        f"the source file {package} changed during the run (cut, rewritten or replaced);"
        " run again once it stays unchanged"
    )
    assert sorted(os.listdir(tmp_path)) == ["source.idml"]
