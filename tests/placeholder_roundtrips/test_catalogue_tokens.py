"""Over every PO catalogue of the corpus: a translation made of the source's tokens, or of the
old translation's tokens in another order, is written (and regenerated) with each placeholder
standing for the argument its token stands for; an unchanged catalogue keeps every translation
byte for byte. Arguments are read by the printf / named / brace reader of arguments.py."""

from __future__ import annotations

import re

import polib
from arguments import arguments, is_date_format
from gettext_judge import msgfmt_accepts, names_a_unit

import pavix
from pavix.parse import write

TOKEN = re.compile(r"\{PAVIX(?:_[0-9A-F]{16}(?:_[0-9]+)?)?_P[0-9]+\}")


def _read(path):
    """The catalogue, or None for the few files made to be malformed that the reader refuses
    or that polib, the judge, cannot read."""
    try:
        polib.pofile(str(path))
    except (OSError, KeyError, ValueError):
        return None
    try:
        return pavix.parse.po(str(path))
    except ValueError:
        return None


def _forms(entry):
    if entry.msgid_plural:
        return [form for _, form in sorted(entry.msgstr_plural.items())]
    return [entry.msgstr]


def _translations(path):
    """{(context, msgid): the translation's forms} as polib reads the file; only the forms
    that the header's plural rule counts."""
    catalogue = polib.pofile(str(path))
    count = re.search(r"nplurals\s*=\s*([0-9]+)", catalogue.metadata.get("Plural-Forms", ""))
    forms = int(count.group(1)) if count else None
    return {
        (e.msgctxt, e.msgid): _forms(e)[:forms]
        for e in catalogue
        # Left out: obsolete entries, and plural forms numbered with gaps (a malformed file).
        if e.msgid
        and not e.obsolete
        and sorted(e.msgstr_plural) == list(range(len(e.msgstr_plural)))
    }


def _flags(path):
    return {(e.msgctxt, e.msgid): e.flags for e in polib.pofile(str(path)) if e.msgid}


def marked(source):
    """The source with "[xx] " before its text: after a leading line feed, which msgfmt wants
    the msgid and the msgstr to share."""
    if source.startswith("\n"):
        return "\n[xx] " + source[1:]
    return "[xx] " + source


def _misread(path):
    """Entries of a written catalogue whose non-empty forms are not "[xx] " followed by a text
    whose placeholders stand for the arguments of the msgid's (or, for a plural form, the
    msgid_plural's)."""
    wrong = []
    for entry in polib.pofile(str(path)):
        if not entry.msgid or entry.obsolete:
            continue
        wanted = [arguments(entry.msgid)]
        if entry.msgid_plural:
            wanted.append(arguments(entry.msgid_plural))
        for form in _forms(entry):
            form = form.removeprefix("\n")
            if form and not (form.startswith("[xx] ") and arguments(form[5:]) in wanted):
                wrong.append((entry.msgid, form))
    return wrong


def _written(document, writer, *arguments) -> bool:
    """Writes the document; False where the writer refused, naming a unit, what msgfmt -c
    refuses (a plural form whose source lacks the arguments its form must take)."""
    try:
        writer(document, *arguments)
    except ValueError as error:
        assert names_a_unit(error, document), error
        return False
    return True


def test_a_translation_made_of_the_source_tokens_keeps_every_argument(chunk, tmp_path):
    checked = 0
    for number, path in enumerate(chunk):
        document = _read(path)
        if document is None:
            continue
        for unit in document.data.values():
            unit.target = marked(unit.source)
        written, regenerated = tmp_path / f"{number}.po", tmp_path / f"{number}.regen.po"
        outputs = []
        if _written(document, write.po, str(written)):
            outputs.append(written)
        if _written(document, write.regen.po, str(path), str(regenerated)):
            outputs.append(regenerated)
        for output in outputs:
            assert _misread(output) == [], (path.name, output.name)
        checked += bool(outputs)
    assert checked > len(chunk) // 2


def _swap_first_and_last_token(text):
    tokens = list(dict.fromkeys(TOKEN.findall(text)))
    if len(tokens) < 2:
        return None
    first, last = tokens[0], tokens[-1]
    return TOKEN.sub(lambda m: {first: last, last: first}.get(m.group(0), m.group(0)), text)


def _reading(text):
    """The one kind of placeholder a text uses: its arguments, None for none or a mix."""
    used = [found for found in arguments(text) if found]
    return used[0] if len(used) == 1 else None


def test_moved_tokens_carry_their_arguments(chunk, tmp_path):
    moved = 0
    for number, path in enumerate(chunk):
        document = _read(path)
        if document is None:
            continue
        expected, flags = {}, _flags(path)
        for unit in document.data.values():
            if unit.plural is not None or not unit.target:
                continue
            swapped = _swap_first_and_last_token(unit.target)
            key = (unit.extensions.get("po_msgctxt"), unit.extensions["po_msgid"])
            # Python's % operator takes keyless arguments by place only (refused when moved:
            # test_fixture_tokens.py); a date format's directives take none.
            if (
                swapped is None
                or "python-format" in flags[key]
                or is_date_format(unit.extensions["po_msgid"])
            ):
                continue
            expected[key] = len(TOKEN.findall(unit.target))
            unit.target = swapped
        if not expected:
            continue
        before = _translations(path)
        written = tmp_path / f"{number}.po"
        if not _written(document, write.po, str(written)):
            continue
        after = _translations(written)
        for key, tokens in expected.items():
            old = _reading(before[key][0])
            if old is None or len(old) != tokens:
                continue  # the reader and the tokens do not see the same placeholders
            old[0], old[-1] = old[-1], old[0]
            assert _reading(after[key][0]) == old, (path.name, before[key][0], after[key][0])
            moved += 1
    # Most chunks hold catalogues with such translations; the corpus as a whole has many.
    assert moved > 0 or len(chunk) < 10


def test_an_unchanged_catalogue_keeps_every_translation(chunk, tmp_path):
    for number, path in enumerate(chunk):
        # A template's msgstr lines are not read as translations.
        document = None if path.suffix == ".pot" else _read(path)
        if document is None:
            continue
        written = tmp_path / f"{number}.po"
        if not _written(document, write.po, str(written)):
            # Only a catalogue the gettext tools refuse as it stands.
            assert not msgfmt_accepts(path), path.name
            continue
        before, after = _translations(path), _translations(written)
        changed = {
            (key, index): (form, after.get(key, [])[index : index + 1])
            for key, forms in before.items()
            for index, form in enumerate(forms)
            if form and after.get(key, [])[index : index + 1] != [form]
        }
        assert changed == {}, path.name
