"""materialize_interchange: a whole TMX or XLIFF file as a BaseStructure, checked against the
streaming Reader record by record, and its declines."""

import pytest
from writer_documents import corpus_dir

from pavix import _nativeformat as native
from pavix.data.structure import BaseStructure, TranslationStatus

CORPUS = corpus_dir()
CORPUS_FILES = (
    sorted((CORPUS / "tmx").glob("*.tmx")) + sorted((CORPUS / "xliff").glob("*.xlf"))
    if CORPUS
    else []
)


def write(path, text):
    path.write_text(text, encoding="utf-8")
    return str(path)


def tmx(body, header='srclang="en"'):
    return (
        f'<?xml version="1.0"?><tmx version="1.4"><header creationtool="tool" '
        f'creationtoolversion="2" datatype="text" {header}/><body>{body}</body></tmx>'
    )


def xliff(files):
    return (
        '<?xml version="1.0"?><xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" '
        f'version="1.2">{files}</xliff>'
    )


def xliff_file(units, target="de"):
    return (
        f'<file original="o" datatype="plaintext" source-language="en" '
        f'target-language="{target}"><body>{units}</body></file>'
    )


STATUSES = {
    "new": TranslationStatus.NEW,
    "draft": TranslationStatus.DRAFT,
    "translated": TranslationStatus.TRANSLATED,
    "reviewed": TranslationStatus.REVIEWED,
    "approved": TranslationStatus.APPROVED,
    "rejected": TranslationStatus.REJECTED,
}


def expected_from_reader(path, format_name, **options):
    """The units the streaming Reader's records describe, built independently; the reader;
    whether a record was complex."""
    reader = native.Reader(path, format_name, **options)
    records = []
    while batch := reader.read_batch(512):
        records.extend(batch)
    units = {}
    for _complex, unit_id, source, target, targets, status, extensions, _fragment in records:
        extensions = {"unit_id": unit_id, **extensions}
        view = {"source": source, "status": STATUSES.get(status, TranslationStatus.UNKNOWN)}
        if format_name == "xliff" and len(targets) <= 1:
            view["target"] = targets[0][1] if targets else target
            view["targets"] = {}
        else:
            view["target"] = target
            view["targets"] = {locale: text or None for locale, text in targets}
        view["extensions"] = extensions
        units[unit_id] = view
    return units, reader, any(record[0] for record in records)


def unit_view(data):
    return {
        "source": data.source,
        "status": data.status,
        "target": data.target,
        "targets": {locale: t.text for locale, t in data.targets.items()},
        "extensions": dict(data.extensions),
    }


# Full-mode XLIFF units also get their gettext plural keys and restype, which the records
# do not carry: those files are compared with the extractors' units in the importers' tests.
READ_AS_RECORDED = [
    pytest.param(path, mode, id=f"{mode}-{path.name}")
    for path in CORPUS_FILES
    for mode in ("full", "text", "text_status")
    if not (mode == "full" and path.suffix == ".xlf")
]


@pytest.mark.skipif(not CORPUS_FILES, reason="the shared corpus is not there")
@pytest.mark.parametrize(("path", "mode"), READ_AS_RECORDED)
def test_agrees_with_the_reader_on_the_corpus(path, mode):
    format_name = "tmx" if path.suffix == ".tmx" else "xliff"
    document = native.materialize_interchange(str(path), format_name, mode=mode)
    expected, reader, complex_seen = expected_from_reader(str(path), format_name, mode=mode)
    if complex_seen:
        assert document is None
        return
    assert isinstance(document, BaseStructure)
    assert list(document.data) == list(expected)
    assert {k: unit_view(v) for k, v in document.data.items()} == expected
    assert document.source_locale == (reader.source_locale or "")
    assert list(document.target_locales) == list(reader.target_locales)
    assert document.format_version == "0.1"


def test_tmx_without_units_keeps_the_header(tmp_path):
    path = write(tmp_path / "e.tmx", tmx("", 'srclang="en-us" tgtlang="de"'))
    document = native.materialize_interchange(path, "tmx")
    assert document.data == {}
    assert (document.source_locale, document.target_locale) == ("en-US", "de")
    assert document.export_origin == "tool 2"
    assert document.extensions["tool_name"] == "tool"


def test_tmx_targets_by_locale(tmp_path):
    body = (
        '<tu tuid="t"><tuv xml:lang="en"><seg>Hi</seg></tuv><tuv xml:lang="de"><seg>Hallo</seg>'
        '</tuv><tuv xml:lang="fr"><seg></seg></tuv></tu>'
    )
    document = native.materialize_interchange(write(tmp_path / "t.tmx", tmx(body)), "tmx")
    unit = document.data["t"]
    assert {k: v.text for k, v in unit.targets.items()} == {"de": "Hallo", "fr": None}
    assert unit.status == TranslationStatus.UNKNOWN
    assert unit.target is None
    assert unit.extensions["unit_id"] == "t"


def test_xliff_single_target_is_the_legacy_target(tmp_path):
    unit = '<trans-unit id="1"><source>a</source><target state="final">b</target></trans-unit>'
    document = native.materialize_interchange(
        write(tmp_path / "x.xlf", xliff(xliff_file(unit))), "xliff"
    )
    data = document.data["1"]
    assert (data.target, data.targets, data.status) == ("b", {}, TranslationStatus.APPROVED)


@pytest.mark.parametrize(
    "text",
    [
        xliff(
            xliff_file('<trans-unit id="1"><source>a</source></trans-unit>', "de")
            + xliff_file('<trans-unit id="2"><source>b</source></trans-unit>', "fr")
        ),
    ],
    ids=["two-target-languages"],
)
def test_declines(tmp_path, text):
    assert native.materialize_interchange(write(tmp_path / "d.xlf", text), "xliff") is None


def test_a_usage_count_beyond_64_bits_declines(tmp_path):
    body = f'<tu tuid="a" usagecount="{"9" * 20}"><tuv xml:lang="en"><seg>s</seg></tuv></tu>'
    assert native.materialize_interchange(write(tmp_path / "d.tmx", tmx(body)), "tmx") is None
    body = body.replace("9" * 20, str(2**63 - 1))
    document = native.materialize_interchange(write(tmp_path / "d.tmx", tmx(body)), "tmx")
    assert document.data["a"].meta.usage_count == 2**63 - 1


# A note makes the unit complex in full mode only; either way the unit is built.
@pytest.mark.parametrize(("mode", "notes"), [("full", ["n"]), ("text", [])])
def test_a_unit_with_a_note_is_built(tmp_path, mode, notes):
    text = xliff(xliff_file('<trans-unit id="1"><source>a</source><note>n</note></trans-unit>'))
    document = native.materialize_interchange(write(tmp_path / "d.xlf", text), "xliff", mode=mode)
    assert document.data["1"].source == "a"
    assert [comment.context for comment in document.data["1"].comments] == notes


@pytest.mark.parametrize(
    ("domain", "expected"),
    [("docs", "docs"), ("", "file"), (None, "file")],
)
def test_domain_extension(tmp_path, domain, expected):
    body = '<tu tuid="a"><prop type="domain">file</prop><tuv xml:lang="en"><seg>s</seg></tuv></tu>'
    path = write(tmp_path / "d.tmx", tmx(body))
    document = native.materialize_interchange(path, "tmx", domain=domain, mode="text")
    assert document.data["a"].extensions.get("domain", "file") == expected


def test_domain_is_added_to_every_unit(tmp_path):
    body = (
        '<tu tuid="a"><tuv xml:lang="en"><seg>s</seg></tuv></tu>'
        '<tu><tuv xml:lang="en"><seg>t</seg></tuv></tu>'
    )
    document = native.materialize_interchange(
        write(tmp_path / "d.tmx", tmx(body)), "tmx", domain="ui"
    )
    assert [u.extensions["domain"] for u in document.data.values()] == ["ui", "ui"]


def test_unit_id_extension_from_the_file_is_kept(tmp_path):
    # A repeated tuid gets a unique key; the extension keeps the id as written.
    body = (
        '<tu tuid="a"><tuv xml:lang="en"><seg>s</seg></tuv></tu>'
        '<tu tuid="a"><tuv xml:lang="en"><seg>t</seg></tuv></tu>'
    )
    document = native.materialize_interchange(write(tmp_path / "u.tmx", tmx(body)), "tmx")
    assert {k: v.extensions["unit_id"] for k, v in document.data.items()} == {"a": "a", "a#2": "a"}


@pytest.mark.parametrize(
    ("arguments", "message"),
    [
        ({"format_name": "TMX"}, "format_name must be 'tmx' or 'xliff', got \"TMX\""),
        ({"mode": "Full"}, "mode must be 'full', 'text', or 'text_status', got \"Full\""),
    ],
)
def test_bad_format_or_mode(tmp_path, arguments, message):
    call = {"path": str(tmp_path / "missing.tmx"), "format_name": "tmx", **arguments}
    with pytest.raises(ValueError) as caught:
        native.materialize_interchange(**call)
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "name", ["path", "format_name", "source_language", "target_language", "domain", "mode"]
)
def test_wrong_argument_types_name_the_argument(tmp_path, name):
    call = {"path": str(tmp_path / "x.tmx"), "format_name": "tmx", name: 5}
    with pytest.raises(TypeError, match=f"^{name}: "):
        native.materialize_interchange(**call)


def test_malformed_file_raises_value_error(tmp_path):
    path = write(tmp_path / "b.tmx", tmx('<tu tuid="a"><tuv xml:lang="en"><seg>s</tuv></tu>'))
    with pytest.raises(ValueError, match="^invalid XML: "):
        native.materialize_interchange(path, "tmx")


@pytest.mark.parametrize(
    ("languages", "source", "target", "targets"),
    [
        # The one language beside the source is the target as well as an entry of its own.
        ({}, "Hi", "Hallo", {"de": "Hallo"}),
        ({"source_language": "de"}, "Hallo", "Hi", {"en": "Hi"}),
        ({"source_language": "de", "target_language": "en"}, "Hallo", "Hi", {}),
    ],
)
def test_languages_choose_source_and_target(tmp_path, languages, source, target, targets):
    body = (
        '<tu tuid="t"><tuv xml:lang="en"><seg>Hi</seg></tuv>'
        '<tuv xml:lang="de"><seg>Hallo</seg></tuv></tu>'
    )
    document = native.materialize_interchange(
        write(tmp_path / "l.tmx", tmx(body)), "tmx", **languages
    )
    unit = document.data["t"]
    assert (unit.source, unit.target) == (source, target)
    assert {k: v.text for k, v in unit.targets.items()} == targets
