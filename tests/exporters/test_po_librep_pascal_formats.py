"""The PO writers' check of librep and Object Pascal format strings against `msgfmt -c`
itself, on catalogues generated from a seeded random source: numbered and keyless directives
mixed, flags, widths and precisions ("*" ones in Object Pascal, which take an integer of their
own), conversions gettext does not take.

Translations written as they stand: the writer and the regeneration refuse exactly the entries
msgfmt refuses. Translations that move the msgid's placeholders (its tokens permuted): what is
written msgfmt accepts and binds each placeholder to the arguments it took in the msgid, as
this test's own reader of each format takes them (the reading msgfmt's verdicts show); what
is refused has no such text among those the placeholders as written make."""

from __future__ import annotations

import random
import re
import subprocess

import polib
import pytest
from gettext_judge import msgfmt_accepts, refused_entries, refused_translations, refused_units

import pavix

TOKEN = re.compile(r"\{PAVIX_P\d+\}")
WORDS = ["files", "in", "x", "copied to", "y"]
LIBREP = re.compile(r"%(?:([0-9]+)\$)?[-^0+ ]*[0-9]*(?:\.[0-9]*)?([a-zA-Z%])")
PASCAL = re.compile(r"%(?:([0-9]+):)?-?(\*|[0-9]*)(?:\.(\*|[0-9]+))?([a-zA-Z%])")


def librep_arguments(text):
    """(arguments from 1) of each directive in text order: a keyless one takes the argument
    after the one the directive before it took."""
    taken, following = [], 1
    for match in LIBREP.finditer(text):
        if match.group(2) == "%":
            continue
        argument = int(match.group(1)) if match.group(1) else following
        taken.append((argument,))
        following = argument + 1
    return taken


def pascal_arguments(text):
    """(arguments from 0) of each directive in text order: a "*" takes the next of those the
    keyless directives take, before the directive's own."""
    taken, following = [], 0
    for match in PASCAL.finditer(text):
        if match.group(4) == "%":
            continue
        arguments = []
        for star in (match.group(2), match.group(3)):
            if star == "*":
                arguments.append(following)
                following += 1
        if match.group(1):
            arguments.append(int(match.group(1)))
        else:
            arguments.append(following)
            following += 1
        taken.append(tuple(arguments))
    return taken


def librep_directive(rng, valid_only=False):
    number = f"{rng.randint(1, 3)}$" if rng.random() < 0.4 else ""
    flags = "".join(rng.sample("-^0+ ", rng.randint(0, 2))) if rng.random() < 0.2 else ""
    width = str(rng.randint(1, 12)) if rng.random() < 0.2 else ""
    precision = f".{rng.randint(0, 3)}" if rng.random() < 0.15 else ""
    conversions = "dxXocsS" if valid_only or rng.random() < 0.9 else "fl"
    return f"%{number}{flags}{width}{precision}{rng.choice(conversions)}"


def pascal_directive(rng, valid_only=False):
    index = f"{rng.randint(0, 3)}:" if rng.random() < 0.35 else ""
    left = "-" if rng.random() < 0.1 else ""
    width = rng.choice(["", "", "*", "5"])
    precision = rng.choice(["", "", "", ".*", ".2"])
    if not valid_only and rng.random() < 0.05:
        precision = "."  # "%.d" has no precision
    conversions = "dsfxSDuemnp" if valid_only or rng.random() < 0.9 else "kq"
    return f"%{index}{left}{width}{precision}{rng.choice(conversions)}"


DIRECTIVE = {"librep-format": librep_directive, "object-pascal-format": pascal_directive}


def msgfmt_judges(flag, *texts) -> bool:
    """Whether msgfmt can judge the texts: it fails itself (a heap fault of gettext 0.21) on an
    Object Pascal string holding a numbered directive and a "*", so the tables hold none."""
    joined = " ".join(texts)
    return not (flag == "object-pascal-format" and "*" in joined and re.search(r"%\d+:", joined))


ARGUMENTS = {"librep-format": librep_arguments, "object-pascal-format": pascal_arguments}
PATTERN = {"librep-format": LIBREP, "object-pascal-format": PASCAL}


def text_of(rng, directives):
    parts = []
    for directive in directives:
        parts += [rng.choice(WORDS), directive]
    return " ".join([*parts, rng.choice(WORDS)])


def translation_of(rng, flag, directives):
    """A translation of the msgid made of `directives`: them as they are, moved, one left out,
    one converted otherwise, a keyless one numbered, one added, or a width made a "*"."""
    changed = list(directives)
    change = rng.choice(["same", "move", "drop", "convert", "number", "add", "measure"])
    if change == "move":
        rng.shuffle(changed)
    elif change == "drop" and changed:
        changed.pop(rng.randrange(len(changed)))
    elif change == "convert" and changed:
        at = rng.randrange(len(changed))
        changed[at] = changed[at][:-1] + rng.choice("dsSxcf")
    elif change == "number" and changed:
        at = rng.randrange(len(changed))
        mark = "$" if flag == "librep-format" else ":"
        first = 1 if flag == "librep-format" else 0
        changed[at] = f"%{rng.randint(first, first + 2)}{mark}{changed[at][1:]}"
    elif change == "measure" and changed:
        # A "*" width or precision made a number, or the other way round.
        at = rng.randrange(len(changed))
        star = "*" in changed[at]
        changed[at] = changed[at].replace("*", "5") if star else changed[at].replace("%", "%*", 1)
    elif change == "add":
        changed.insert(rng.randrange(len(changed) + 1), DIRECTIVE[flag](rng))
    return text_of(rng, changed)


def written_entries(seed, count=160):
    """(flag, msgid, msgstr) generated for both formats."""
    rng = random.Random(seed)
    entries = []
    for flag, directive in DIRECTIVE.items():
        for _ in range(count):
            directives = [directive(rng) for _ in range(rng.randint(1, 3))]
            entry = (flag, text_of(rng, directives), translation_of(rng, flag, directives))
            if msgfmt_judges(*entry):
                entries.append(entry)
    return list(dict.fromkeys(entries))


HEADER = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}


def _catalogue(path, entries, translated):
    """The entries as a catalogue polib writes, each under a context of its number."""
    catalogue = polib.POFile()
    catalogue.metadata = dict(HEADER)
    for number, (flag, msgid, msgstr) in enumerate(entries):
        catalogue.append(
            polib.POEntry(
                msgctxt=str(number), msgid=msgid, msgstr=msgstr if translated else "", flags=[flag]
            )
        )
    catalogue.save(str(path))
    return path


def _msgfmt_refused(entries, folder) -> set[int]:
    """The numbers of the (flag, msgid, msgstr) entries msgfmt -c refuses."""
    judged = [(msgid, msgstr, (flag,)) for flag, msgid, msgstr in entries]
    refused = {judged.index(entry) for entry in refused_translations(judged, folder)}
    # A verdict of msgfmt's own that it reached to the end of the catalogue.
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(folder / "judged.po")])
    assert checked.returncode in (0, 1), checked
    return refused


def _entry_number(unit_id) -> int:
    return int(re.fullmatch(r"po-(\d+)", unit_id).group(1))


@pytest.mark.parametrize("road", ["write", "regen"])
@pytest.mark.parametrize("seed", [1, 2])
def test_a_written_translation_is_refused_exactly_where_msgfmt_refuses(road, seed, tmp_path):
    entries = written_entries(seed)
    expected = _msgfmt_refused(entries, tmp_path)
    # Both verdicts, in each format.
    for flag in DIRECTIVE:
        numbers = {number for number, entry in enumerate(entries) if entry[0] == flag}
        assert numbers & expected and numbers - expected, flag
    translated = _catalogue(tmp_path / "translated.po", entries, True)
    if road == "write":
        document = pavix.parse.po(str(translated), runtime_placeholders=False, progress=False)
        call = lambda output: pavix.parse.write.po(document, str(output))  # noqa: E731
    else:
        original = _catalogue(tmp_path / "original.po", entries, False)
        document = pavix.parse.po(str(original), runtime_placeholders=False, progress=False)
        for number, unit in enumerate(document.data.values()):
            unit.target = entries[number][2]
        call = lambda output: pavix.parse.write.regen.po(  # noqa: E731
            document, str(original), str(output)
        )
    refused = refused_entries(call, tmp_path / "out.po")
    wrong = sorted(refused ^ expected)
    assert not wrong, [(number, entries[number], number in expected) for number in wrong]


def moved_entries(seed, count=120):
    """(flag, msgid) of two or three placeholders gettext reads, numbered and keyless mixed."""
    rng = random.Random(seed)
    entries = []
    for flag, directive in DIRECTIVE.items():
        for _ in range(count):
            directives = [directive(rng, valid_only=True) for _ in range(rng.randint(2, 3))]
            if msgfmt_judges(flag, *directives):
                entries.append((flag, text_of(rng, directives)))
    return list(dict.fromkeys(entries))


def _placed(text, texts):
    """The text with its tokens, in order, replaced by `texts`."""
    following = iter(texts)
    return TOKEN.sub(lambda _: next(following), text)


def _permuted(rng, text):
    """The text with its tokens permuted (never left as they stand), and the permutation: the
    token at place k is the msgid's placeholder order[k]."""
    tokens = TOKEN.findall(text)
    order = list(range(len(tokens)))
    while order == sorted(order):
        rng.shuffle(order)
    return _placed(text, [tokens[k] for k in order]), order


@pytest.mark.parametrize("road", ["write", "regen"])
@pytest.mark.parametrize("seed", [3, 4])
def test_moved_placeholders_are_written_as_msgfmt_takes_them_or_refused(road, seed, tmp_path):
    entries = moved_entries(seed)
    rng = random.Random(seed)
    original = _catalogue(tmp_path / "original.po", [(*entry, "") for entry in entries], False)
    source = _catalogue(tmp_path / "source.po", [(*entry, entry[1]) for entry in entries], True)
    document = pavix.parse.po(str(source), progress=False)
    units = list(document.data.values())
    intended, naive = {}, {}
    for number, ((flag, msgid), unit) in enumerate(zip(entries, units, strict=True)):
        directives = [match.group(0) for match in PATTERN[flag].finditer(msgid)]
        assert len(TOKEN.findall(unit.target)) == len(directives), msgid
        unit.target, order = _permuted(rng, unit.target)
        arguments = ARGUMENTS[flag](msgid)
        intended[number] = [arguments[k] for k in order]
        naive[number] = _placed(unit.target, [directives[k] for k in order])
    if road == "regen":
        write = lambda output: pavix.parse.write.regen.po(  # noqa: E731
            document, str(original), str(output)
        )
    else:
        write = lambda output: pavix.parse.write.po(document, str(output))  # noqa: E731
    output = tmp_path / "out.po"
    refused = set()
    for _ in entries:
        try:
            write(output)
            break
        except ValueError as error:
            # msgfmt's refusals all at once, or a placeholder that cannot name its argument
            # where it moved, one unit at a time, each refusal naming the output first.
            one_unit = re.escape(f"nothing was written to {str(output)!r}: ") + r'unit "(po-\d+)"'
            named = refused_units(error) or re.findall(one_unit, str(error))
            assert named, error
            for number in map(_entry_number, named):
                refused.add(number)
                units[number].target = ""
    # Translations written in each format; refused ones where a "*" moved.
    assert refused
    for flag in DIRECTIVE:
        assert {number for number, entry in enumerate(entries) if entry[0] == flag} - refused
    # A refused translation has no text msgfmt takes that binds its arguments as moved.
    judged = sorted(refused)
    naive_refused = {
        judged[at] for at in _msgfmt_refused([(*entries[n], naive[n]) for n in judged], tmp_path)
    }
    for number in refused - naive_refused:
        flag = entries[number][0]
        assert ARGUMENTS[flag](naive[number]) != intended[number], (entries[number], naive[number])
    # The others, written alone, are what msgfmt takes and bind as the tokens moved.
    assert msgfmt_accepts(output)
    written = {entry.msgctxt: entry.msgstr for entry in polib.pofile(str(output))}
    for number, (flag, msgid) in enumerate(entries):
        if number not in refused:
            assert ARGUMENTS[flag](written[str(number)]) == intended[number], (
                msgid,
                written[str(number)],
            )
