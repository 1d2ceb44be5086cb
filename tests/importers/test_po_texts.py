"""Texts of every width come out of a PO import as polib reads them, under the ids it gives.

The PO reader checks each line and literal as UTF-8, so its texts become `str` without a
second check; texts of records from anywhere else go through the interpreter's decoder. Both
must give the same strings, and a unit named by its msgid shares nothing but equal text.
"""

import polib
import pytest

from pavix import _nativeformat as native
from pavix import importers

# Texts around the 8-byte steps of the decoder, in every width a `str` can take.
TEXTS = [
    "plain ascii",
    "exactly8",
    "caf\u00e9",  # Latin-1
    "na\u00efve r\u00e9sum\u00e9 \u00e0 la carte, tr\u00e8s \u00e9l\u00e9gant",
    "\u0421\u043e\u0445\u0440\u0430\u043d\u0438\u0442\u044c \u0444\u0430\u0439\u043b",  # BMP
    "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 with ascii after it",
    "emoji \U0001f600 and \u00e9 and \u65e5 in one",  # astral
    "\U0001f600",
    "12345678\u00e9",  # the first wide character right after a whole word
    "tabs\tand\nnew lines",
]


@pytest.fixture
def catalogue(tmp_path):
    """A catalogue written by polib: one unit per text (target reversed), and units under a
    msgctxt, whose ids are numbered instead of being their msgid."""
    po = polib.POFile()
    po.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "fr"}
    for text in TEXTS:
        po.append(polib.POEntry(msgid=text, msgstr=text[::-1]))
        po.append(polib.POEntry(msgctxt="ctx", msgid=text, msgstr="\u00e9" + text))
    path = tmp_path / "widths.po"
    po.save(str(path))
    return str(path)


def polib_units(path):
    """(msgctxt, source, target) per entry, in file order."""
    return [(e.msgctxt, e.msgid, e.msgstr or None) for e in polib.pofile(path)]


@pytest.mark.parametrize("progress", [True, False], ids=["bar", "no-bar"])
def test_texts_of_every_width_read_as_polib_reads_them(catalogue, progress):
    document = importers.import_po(catalogue, progress=progress)
    units = list(document.data.items())
    expected = polib_units(catalogue)
    assert [(u.extensions.get("po_msgctxt"), u.source, u.target) for _, u in units] == expected
    # A unit without msgctxt is named by its msgid; one with msgctxt by its entry number.
    assert [unit_id for unit_id, _ in units] == [
        msgid if msgctxt is None else f"po-{index}"
        for index, (msgctxt, msgid, _) in enumerate(expected)
    ]
    assert all(
        u.extensions["po_msgid"] == msgid
        for (_, u), (_, msgid, _) in zip(units, expected, strict=True)
    )


def test_rebuilding_the_units_through_the_checking_decoder_gives_equal_units(catalogue):
    units = list(importers.import_po(catalogue).data.values())
    rebuilt = native._RecordBatch.from_units(units).to_units(3)
    assert rebuilt == units


def test_a_catalogue_of_many_batches_gives_each_unit_once_in_order(tmp_path):
    """Batches reuse the array of the batch before: no unit of it may come back."""
    po = polib.POFile()
    po.metadata = {"Content-Type": "text/plain; charset=UTF-8"}
    for n in range(5000):
        if n % 7 == 0:
            po.append(
                polib.POEntry(
                    msgid=f"one file {n}",
                    msgid_plural=f"{n} files",
                    msgstr_plural={0: f"un {n}", 1: f"{n} fichiers"},
                )
            )
        else:
            po.append(polib.POEntry(msgid=f"message {n}", msgstr=f"\u00e9 {n}"))
    path = tmp_path / "many.po"
    po.save(str(path))
    expected = []
    for entry in polib.pofile(str(path)):
        if entry.msgid_plural:
            expected.append((entry.msgid, entry.msgstr_plural[0]))
            expected.append((entry.msgid_plural, entry.msgstr_plural[1]))
        else:
            expected.append((entry.msgid, entry.msgstr))
    for progress in (True, False):
        units = importers.import_po(str(path), progress=progress).data.values()
        assert [(u.source, u.target) for u in units] == expected


def test_projected_units_of_every_batch_are_those_of_the_batch_by_batch_road(tmp_path):
    """The eager import without a bar reads later batches ahead on another thread; it must
    give what the bar's road, which reads one batch at a time, gives."""
    head = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    body = "".join(
        f'#, c-format\nmsgid "%d of {{total}} files, {n}"\nmsgstr "{n}: %d / {{total}}"\n\n'
        if n % 3 == 0
        else f'msgid "plain {n}"\nmsgstr "simple {n}"\n\n'
        for n in range(6000)
    )
    path = tmp_path / "projected.po"
    path.write_text(head + body, encoding="utf-8")
    batch_by_batch = importers.import_po(str(path)).data
    read_ahead = importers.import_po(str(path), progress=False).data
    assert sum(unit.tags is not None for unit in read_ahead.values()) == 2000
    assert list(read_ahead.items()) == list(batch_by_batch.items())


@pytest.mark.parametrize(
    ("entry", "message"),
    [
        ('msgid "broken\nmsgstr ""\n', "invalid PO string literal"),
        ('msgid "' + "%s " * 4097 + '"\nmsgstr ""\n', "placeholder occurrence limit 4096"),
    ],
    ids=["read", "projection"],
)
def test_a_fault_in_a_later_batch_fails_both_roads_alike(tmp_path, entry, message):
    """A fault 3000 units in, past the first batch, ends either road with the same error."""
    head = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    body = "".join(f'msgid "message {n}"\nmsgstr "m {n}"\n\n' for n in range(3000))
    path = tmp_path / "late.po"
    path.write_text(head + body + entry + '\nmsgid "after"\nmsgstr ""\n', encoding="utf-8")
    errors = []
    for progress in (True, False):
        with pytest.raises(ValueError, match=message) as raised:
            importers.import_po(str(path), progress=progress)
        errors.append(str(raised.value))
    assert errors[0] == errors[1]
