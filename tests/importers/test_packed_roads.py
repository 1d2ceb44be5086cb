"""The whole-file imports project a unit without codes straight into its packed codes, its
targets numbered from the source's; the record road (records per code, then packed) stays
behind a switch. Both roads must give every unit of real files the same, field by field with
its tags read, and fail alike: the corpus catalogues, memories and XLIFF files, the peers'
files of every kind, and files made from the corpus texts with many targets and several
batches."""

from __future__ import annotations

import csv
import dataclasses
import html
import json
from contextlib import contextmanager
from pathlib import Path

import polib
import pytest
from pavix.pavixcore import parsers as core
from peer_files import peer_files, shard
from test_native_road import DOCUMENT_FIELDS

import pavix.parse as parse
import pavix.stream as stream
from pavix import _nativeformat as native

# Each extension carries its own placeholder engine, so each has its own switch.
SWITCHES = (native, core)
# Long lists of peers are read in this many parts, for parallel workers.
PARTS = 4


@contextmanager
def record_road():
    before = [switch._packed_road(True) for switch in SWITCHES]
    try:
        yield
    finally:
        for switch, was in zip(SWITCHES, before, strict=True):
            switch._packed_road(was)


def straight_units() -> int:
    return sum(switch._units_projected_straight() for switch in SWITCHES)


def outcome(read):
    """The document ``read`` gives, or the failure it raises (type and message)."""
    try:
        return read()
    except Exception as error:  # every failure is compared, whatever its kind
        return (type(error), str(error))


def assert_same_outcome(straight, records, name):
    if isinstance(records, tuple) or isinstance(straight, tuple):
        assert straight == records, name
        return
    for field in DOCUMENT_FIELDS:
        assert getattr(straight, field) == getattr(records, field), (name, field)
    assert list(straight.data) == list(records.data), name
    for unit_id, unit in records.data.items():
        other = straight.data[unit_id]
        for field in dataclasses.fields(unit):
            # Tags are made from the packed codes as they are read here.
            assert getattr(other, field.name) == getattr(unit, field.name), (
                name,
                unit_id,
                field.name,
            )


def compare_roads(read, name):
    """Reads on both roads and compares; how many units took the straight road."""
    with record_road():
        before = straight_units()
        records = outcome(read)
        assert straight_units() == before, name  # the switch holds every unit back
    before = straight_units()
    straight = outcome(read)
    assert_same_outcome(straight, records, name)
    return straight_units() - before


def corpus_reads(corpus):
    """(name, read) for every file of the corpus and of its peers, read with defaults."""
    reads = []
    for folder, suffix, call in (("po", ".po", parse.po), ("tmx", ".tmx", parse.tmx)):
        reads += [(p, call) for p in sorted((corpus / folder).glob(f"*{suffix}"))]
    reads += [(p, parse.xliff) for p in sorted((corpus / "xliff").glob("*.xlf"))]
    peers = {
        "po": parse.po,
        "xliff": parse.xliff,
        "json": parse.json_i18n,
        "csv": parse.csv,
        "xlsx": parse.xlsx,
        "html": parse.html,
    }
    for folder, call in peers.items():
        reads += [(p, call) for p in peer_files(corpus, folder) if p.suffix != ".tsv"]
    return [(str(path), lambda path=path, call=call: call(str(path))) for path, call in reads]


@pytest.mark.parametrize("part", range(PARTS))
def test_every_corpus_unit_is_the_same_on_both_roads(corpus, part):
    reads = shard(corpus_reads(corpus), part, PARTS)
    assert reads
    for name, read in reads:
        compare_roads(read, name)


# The catalogues whose translations the made files carry: scripts of several kinds.
MADE_LANGUAGES = ("pl", "fr", "ja", "ar")


def corpus_texts(corpus):
    """msgid to its translation per language, from the corpus catalogues of MADE_LANGUAGES
    (those translated in two or more), and the languages."""
    texts: dict[str, dict[str, str]] = {}
    languages = list(MADE_LANGUAGES)
    for language in languages:
        path = next((corpus / "po").glob(f"*.{language}.po"))
        for entry in polib.pofile(str(path)):
            if entry.msgid and entry.msgstr and not entry.msgid_plural:
                texts.setdefault(entry.msgid, {})[language] = entry.msgstr
    return {msgid: targets for msgid, targets in texts.items() if len(targets) > 1}, languages


# Copies of the texts under fresh keys: enough units for several batches of every reader.
COPIES = 7


@pytest.fixture(scope="module")
def made_files(corpus, tmp_path_factory):
    """The corpus texts as files of many targets: JSON i18n source and target files, one
    multilingual JSON file, CSV and XLSX sheets of one column per language."""
    import openpyxl

    texts, languages = corpus_texts(corpus)
    folder = tmp_path_factory.mktemp("made")
    rows = [
        (f"k{copy}.{n}", msgid, {language: targets.get(language, "") for language in languages})
        for copy in range(COPIES)
        for n, (msgid, targets) in enumerate(texts.items())
    ]

    def nested(pick):
        tree: dict = {}
        for key, source, targets in rows:
            section, name = key.split(".")
            tree.setdefault(section, {})[name] = pick(source, targets)
        return tree

    files = {"en.json": nested(lambda source, _: source)}
    for language in languages:
        files[f"{language}.json"] = nested(lambda _, targets, language=language: targets[language])
    for name, tree in files.items():
        (folder / name).write_text(json.dumps(tree, ensure_ascii=False), encoding="utf-8")
    multilingual = {"en": files["en.json"], **{lang: files[f"{lang}.json"] for lang in languages}}
    (folder / "all.json").write_text(json.dumps(multilingual, ensure_ascii=False), encoding="utf-8")
    header = ["id", "en", *languages]
    with open(folder / "sheet.csv", "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(header)
        for key, source, targets in rows:
            writer.writerow([key, source, *targets.values()])
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet()
    sheet.append(header)
    for key, source, targets in rows:
        sheet.append([key, source, *targets.values()])
    book.save(folder / "sheet.xlsx")
    # A page whose blocks all carry inline elements around the texts, so that every unit comes
    # with codes of its own.
    blocks = [
        f'<p id="{key}">{html.escape(source)} <b>{n}</b> <a href="#{key}">{key}</a></p>'
        if n % 2
        else f"<li><i>{n}</i> {html.escape(source)}<br></li>"
        for n, (key, source, _targets) in enumerate(rows)
    ]
    page = f"<html><body>{''.join(blocks)}</body></html>"
    (folder / "page.html").write_text(page, encoding="utf-8")
    return folder, languages


MADE_READS = {
    "json one target": lambda folder, languages, settings: parse.json_i18n(
        str(folder / "en.json"),
        "en",
        languages[0],
        str(folder / f"{languages[0]}.json"),
        **settings,
    ),
    "json target files": lambda folder, languages, settings: parse.json_i18n(
        str(folder / "en.json"),
        "en",
        target_filepaths={lang: str(folder / f"{lang}.json") for lang in languages},
        **settings,
    ),
    "json multilingual": lambda folder, _, settings: parse.json_i18n(
        str(folder / "all.json"), "en", **settings
    ),
    "csv": lambda folder, _, settings: parse.csv(str(folder / "sheet.csv"), **settings),
    "xlsx": lambda folder, _, settings: parse.xlsx(str(folder / "sheet.xlsx"), **settings),
    "html": lambda folder, _, settings: parse.html(str(folder / "page.html"), **settings),
}
# The reads whose every unit has codes to project, as its reader made them: all go straight.
EVERY_UNIT_STRAIGHT = {"html"}
SETTINGS = {
    "defaults": {},
    "c-printf alone": {"placeholder_syntaxes": ["c-printf"]},
    "tags rendered": {"include_tags": True, "tag_syntax": "html"},
    "runtime alone": {"inline_placeholders": False},
    "inline codes alone": {"runtime_placeholders": False},
    "nothing projected": {"runtime_placeholders": False, "inline_placeholders": False},
}
# The reads that project no unit under a setting, so none takes the straight road: with
# nothing to project at all, or with inline codes alone where the units have none.
UNPROJECTED = {
    "nothing projected": set(MADE_READS),
    "inline codes alone": set(MADE_READS) - EVERY_UNIT_STRAIGHT,
}


@pytest.mark.parametrize("setting", list(SETTINGS))
@pytest.mark.parametrize("read", list(MADE_READS))
def test_units_with_many_targets_are_the_same_on_both_roads(made_files, read, setting):
    folder, languages = made_files
    went_straight = compare_roads(
        lambda: MADE_READS[read](folder, languages, SETTINGS[setting]), f"{read} {setting}"
    )
    if read in UNPROJECTED.get(setting, ()):
        assert went_straight == 0
        return
    assert went_straight > 0  # the straight road was taken, and the switch turned it away
    if read in EVERY_UNIT_STRAIGHT:
        units = MADE_READS[read](folder, languages, SETTINGS[setting]).data
        assert went_straight == len(units)


@pytest.mark.parametrize("setting", list(SETTINGS))
def test_the_page_gives_the_units_its_stream_gives(made_files, setting):
    """The stream makes every block's record per code, a road apart from both above."""
    folder, _ = made_files
    path = str(folder / "page.html")
    streamed = dict(stream.html(path, **SETTINGS[setting]).items)
    read = parse.html(path, **SETTINGS[setting]).data
    assert list(read) == list(streamed)
    for unit_id, unit in streamed.items():
        assert read[unit_id] == unit, unit_id
    assert all(unit.tags and len(unit.tags.source_tag_map) > 1 for unit in read.values())


def test_the_made_files_have_targets_with_placeholders(made_files):
    folder, languages = made_files
    units = parse.csv(str(folder / "sheet.csv")).data
    assert len(units) > 8192  # several batches of every reader
    with_tokens = [u for u in units.values() if "{PAVIX_P1}" in u.source]
    assert with_tokens and all(len(u.targets) == len(languages) for u in with_tokens)
    assert any("{PAVIX_P2}" in (t.text or "") for u in with_tokens for t in u.targets.values())
    blocks = parse.html(str(folder / "page.html")).data.values()
    assert len(blocks) > 8192 and all(u.tags and len(u.tags.source_tag_map) > 1 for u in blocks)
    assert any("{PAVIX_P" in u.source and len(u.tags.source_tag_map) > 3 for u in blocks)


def test_the_switch_is_set_for_the_call_and_given_back(tmp_path):
    path = tmp_path / "one.po"
    path.write_text('msgid ""\nmsgstr ""\n\nmsgid "%s file"\nmsgstr "%s plik"\n', "utf-8")
    before = straight_units()
    parse.po(str(path))
    assert straight_units() == before + 1
    with record_road():
        assert all(switch._packed_road(True) for switch in SWITCHES)
        parse.po(str(path))
    assert straight_units() == before + 1
    assert not any(switch._packed_road(False) for switch in SWITCHES)
    parse.po(str(path))
    assert straight_units() == before + 2
    assert Path(path).exists()
