"""The JSON and CSV readers note, while they split a text out of its file, where its first
byte that can begin a placeholder lies (or that it holds none); the straight road of the
projection starts its one look at each text there, and leaves a text without one alone. The
record road looks through every text from its first byte, so reading the same file both ways
is the oracle: texts meant to trip a mark (an opener after multi-byte characters, one that
comes from a JSON escape, one in a quoted cell across a line break, a token's opening in the
source or only in a translation) must give the same units, among enough units that strings
straddle the readers' chunks of every width."""

from __future__ import annotations

import csv
import json

import pytest
from pavix.pavixcore import parsers as core
from test_packed_roads import SWITCHES, compare_roads

import pavix.parse as parse
from pavix import _nativeformat as native

# (source, translation): openers first, last, after two-, three- and four-byte characters,
# after a percent pair, beside a "{{", inside a token's opening, and none at all.
TEXTS = [
    ("%s file", "plik %s"),
    ("file %d", "%d plików"),
    ("é%s and ü%d", "ü%d oraz é%s"),
    ("文件 %s 已删除", "%s を削除しました"),
    ("😀 {name} 😀", "😀 {name}"),
    ("100%% done %s", "%s: 100%% gotowe"),
    ("{{ mustache }} {0}", "{0} {{ wąsy }}"),
    ("{PAVIX_P1} is literal %s", "%s dosłownie"),
    ("plain %s", "{PAVIX_P1} only in the translation %s"),
    ("tilde ~a and ${total}", "${total} i ~a"),
    ("back\\slash \\(x) %s", "%s"),
    ("no opener at all", "bez otwarcia"),
    ("", ""),
    ("%", "%"),
]

# Copies of the table under fresh keys: enough units that strings straddle the readers'
# chunks (64 KiB for JSON, whose widths follow the widest character of each chunk; 1 MiB
# for CSV).
COPIES = 3000


def keys():
    for copy in range(COPIES):
        for index, (source, target) in enumerate(TEXTS):
            yield f"s{copy}.k{index}", source, target


def straight_texts() -> int:
    return sum(switch._texts_looked_through_from_marks() for switch in SWITCHES)


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("marks")
    tree: dict = {}
    escaped: dict = {}
    for key, source, _ in keys():
        section, name = key.split(".")
        tree.setdefault(section, {})[name] = source
        escaped.setdefault(section, {})[name] = source
    # The same texts with every character escaped in one file: openers that come from escapes
    # leave their strings unmarked.
    (folder / "plain.json").write_text(json.dumps(tree, ensure_ascii=False), encoding="utf-8")
    (folder / "escaped.json").write_text(json.dumps(escaped, ensure_ascii=True), encoding="utf-8")
    # Two translations per row (targets by locale), and one alone (the unit's single target).
    for name, header in (
        ("sheet.csv", ["id", "en", "pl", "de"]),
        ("single.csv", ["id", "en", "pl"]),
    ):
        with open(folder / name, "w", encoding="utf-8", newline="") as out:
            writer = csv.writer(out)
            writer.writerow(header)
            for n, (key, source, target) in enumerate(keys()):
                # Every third row quoted, with a line break and a comma before its opener.
                if n % 3 == 0:
                    source = f"line,\nbreak {source}"
                writer.writerow([key, source, target, f"ä {target}"][: len(header)])
    return folder


READS = {
    "json": lambda folder: parse.json_i18n(str(folder / "plain.json"), "en"),
    "json escaped": lambda folder: parse.json_i18n(str(folder / "escaped.json"), "en"),
    "csv": lambda folder: parse.csv(str(folder / "sheet.csv")),
    "csv one translation": lambda folder: parse.csv(str(folder / "single.csv")),
}


@pytest.mark.parametrize("read", list(READS))
def test_the_marks_give_the_units_a_look_from_the_first_byte_gives(files, read):
    before = straight_texts()
    went_straight = compare_roads(lambda: READS[read](files), read)
    assert went_straight > 0
    marked = straight_texts() - before
    sources = len(TEXTS) * COPIES
    if read == "json escaped":
        # Escaped strings are decoded apart: only those that hold no escape are marked.
        assert 0 < marked < sources
    elif read == "json":
        # Every source but those a backslash (written escaped) makes be decoded apart.
        assert marked == sum("\\" not in source for source, _ in TEXTS) * COPIES
    else:
        # Every source, and the translations looked at after a quiet source.
        assert marked > sources


@pytest.mark.parametrize(
    ("source", "projected"),
    [
        ("é%s and ü%d", "é{PAVIX_P1} and ü{PAVIX_P2}"),
        ("文件 %s 已删除", "文件 {PAVIX_P1} 已删除"),
        ("no opener at all", "no opener at all"),
    ],
)
def test_a_marked_text_projects_where_its_placeholders_are(files, source, projected):
    units = READS["json"](files).data
    index = next(i for i, (text, _) in enumerate(TEXTS) if text == source)
    assert units[f"s0.k{index}"].source == projected
    assert units[f"s{COPIES - 1}.k{index}"].source == projected


def test_a_token_opening_in_any_text_of_a_unit_gives_its_tokens_another_prefix(files):
    units = READS["csv"](files).data
    literal = TEXTS.index(("{PAVIX_P1} is literal %s", "%s dosłownie"))
    only_target = TEXTS.index(("plain %s", "{PAVIX_P1} only in the translation %s"))
    for index in (literal, only_target):
        unit = units[f"s1.k{index}"]
        ties = [*unit.tags.source_tag_map.values(), *unit.targets["pl"].tags.tag_map.values()]
        tokens = {tie.attributes["pavix.placeholder.token"] for tie in ties}
        assert tokens and all(token.startswith("{PAVIX_") for token in tokens)
        assert not any(token.startswith("{PAVIX_P") for token in tokens)
        assert all(token in unit.source + unit.targets["pl"].text for token in tokens)
    plain = units[f"s1.k{TEXTS.index(('%s file', 'plik %s'))}"]
    assert plain.source == "{PAVIX_P1} file" and plain.targets["pl"].text == "plik {PAVIX_P1}"
    single = READS["csv one translation"](files).data[f"s1.k{only_target}"]
    (source_token,) = {
        t.attributes["pavix.placeholder.token"] for t in single.tags.source_tag_map.values()
    }
    assert not source_token.startswith("{PAVIX_P") and source_token in single.target


def test_each_extension_counts_its_own_marked_texts(files):
    """The JSON reader is pavixcore's: its copy of the placeholder engine counts each source it
    marked, and the interchange extension's copy, which marked none, counts none."""
    assert {type(switch).__name__ for switch in SWITCHES} == {"module"}
    before = [native._texts_looked_through_from_marks(), core._texts_looked_through_from_marks()]
    READS["json"](files)
    after = [native._texts_looked_through_from_marks(), core._texts_looked_through_from_marks()]
    marked = sum("\\" not in source for source, _ in TEXTS) * COPIES
    assert [now - then for now, then in zip(after, before, strict=True)] == [0, marked]
