"""Catalogue messages asked with their own text, raw or as read, and how a matcher must answer:
the message first, its translation handed out, applicable exactly where `msgfmt -c` takes that
translation for that msgid under the message's own flags (polib makes the catalogue msgfmt
judges). The cases are the held-back ones found in real catalogues: a qt-format message beside
C ones (gettext's examples), messages without a format flag whose text holds a literal "%-e"
or "{name}" (glib), a date format whose translation holds directives its msgid lacks (glib's
GDateTime), and messages whose flags msgfmt judges."""

from __future__ import annotations

import polib
from gettext_judge import refused_translations

# (msgctxt, flags, msgid, msgstr)
MESSAGES = [
    (
        None,
        ["qt-format"],
        "This program is running as process number %1.",
        "Ez a program a(z) %1 folyamatazonosítóval fut.",
    ),
    (
        None,
        ["c-format"],
        "This program is running as process number %d.",
        "Ez a program a(z) %d folyamatazonosítóval fut.",
    ),
    (None, [], "Invalid %-encoding in URI", "%-encoding non valide dans l’URI"),
    (None, [], "Unknown key {name}", "Clé {nom} inconnue"),
    ("GDateTime", [], "%a %b %e %H:%M:%S %Y", "%a %d %b %Y %T %Z"),
    (None, ["python-format"], "%(count)d files copied", "%(count)d fichiers copiés"),
    # msgfmt -c refuses these three: their translations drop the argument (a format msgmerge
    # only guessed is judged all the same).
    (None, ["c-format"], "Deleted %d files", "Fichiers supprimés"),
    (None, ["qt-format"], "Found %1 matches", "Correspondances trouvées"),
    (None, ["possible-qt-format"], "Replaced %1 words", "Mots remplacés"),
]


def write_catalogue(path) -> None:
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "fr"}
    for msgctxt, flags, msgid, msgstr in MESSAGES:
        catalogue.append(polib.POEntry(msgctxt=msgctxt, msgid=msgid, msgstr=msgstr, flags=flags))
    catalogue.save(str(path))


def msgfmt_takes(folder) -> dict[str, bool]:
    """Each message's msgid: whether msgfmt -c takes its translation under its flags."""
    refused = refused_translations(
        [(msgid, msgstr, tuple(flags)) for _, flags, msgid, msgstr in MESSAGES], folder
    )
    return {
        msgid: (msgid, msgstr, tuple(flags)) not in refused for _, flags, msgid, msgstr in MESSAGES
    }


def expect_own_answers(document, ask, folder) -> None:
    """`ask(query)` gives a matcher's results for a query: each message of `document` (the
    catalogue read) asked with its msgid comes first, and asked with it or with its source as
    read comes back exact, applicable as msgfmt -c judges it, with its translation as the
    query's form has it; every applicable result of a raw query is one msgfmt -c takes for
    the query."""
    takes = msgfmt_takes(folder)
    flags_of = {msgid: tuple(flags) for _, flags, msgid, _ in MESSAGES}
    judged = []
    for unit_id, unit in document.data.items():
        msgid = unit.extensions["po_msgid"]
        for query, translation in ((msgid, _raw(msgid)), (unit.source, unit.target)):
            results = ask(query)
            row = (unit_id, query)
            # As read, two messages may share their text ("%1" and "%d" are one token): the
            # raw msgid names one.
            if query == msgid:
                assert results[0].unit_id == unit_id, row
            (own,) = [result for result in results if result.unit_id == unit_id]
            assert own.kind == "exact", row
            assert own.can_apply is takes[msgid], row
            if takes[msgid]:
                assert own.translation == translation, row
            if query == msgid:
                judged += [(query, r.translation, flags_of[query]) for r in results if r.can_apply]
    assert judged
    assert refused_translations(judged, folder) == []


def _raw(msgid: str) -> str:
    (msgstr,) = [msgstr for _, _, mid, msgstr in MESSAGES if mid == msgid]
    return msgstr
