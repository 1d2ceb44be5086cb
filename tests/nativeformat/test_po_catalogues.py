"""`PoReader` on real catalogues, entry by entry beside polib.

Catalogues: the shared corpus, every ``.mo`` catalogue of the installed Debian packages turned
back into PO with ``msgunfmt``, and ``msgmerge --previous`` / ``msgcat`` outputs holding
``#|``, ``#~`` and ``#~|`` lines. The units a reader hands out are gathered back into entries
by their ``po_entry_index`` and compared with polib's live entries.
"""

from __future__ import annotations

import json
import re
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import polib
from pavix._nativeformat import PoReader

from pavix.data.structure import TranslationStatus

# Where the native reader differs from polib on purpose; each difference is normalised away
# in `_polib_view` and listed here:
# - Comment text: polib drops exactly the two characters "# " or three "#. "; the native
#   reader drops the marker and all White_Space after it. Generated catalogues always write
#   one space, so the two agree on them; the comparison strips the leading white space.
# - Escapes: polib resolves \\ \" \n \t \r \v \b \f but keeps \a as written (bash's
#   catalogues use it); the native reader resolves it, so its texts are compared with U+0007
#   written back as polib keeps it (`_as_polib_keeps`). Octal and hexadecimal escapes do
#   not occur in these catalogues (msgunfmt writes no such escape); where they would, the
#   native reader reads numeric escapes below 256 as bytes of UTF-8, as the gettext tools do.
# - Header lines without a colon: polib appends them to the value of the field before; the
#   native reader skips them. The comparison keeps the first line of polib's values.
# - Header field names: polib trims the value only; the native reader trims the name too
#   (adduser's Ukrainian catalogue has a wrapped Plural-Forms line "… ? 1 : 2);").
# - Empty plural forms: a unit has no target for an empty form, so forms are compared by
#   their non-empty texts; the number of units is checked on its own.


def read_native(path: Path, batch_size: int = 2048) -> tuple[dict, list[dict], int]:
    """The header fields, the entries gathered from the units, and the number of units."""
    reader = PoReader(str(path), mode="gettext")
    header = json.loads(reader.extensions.get("po_metadata_json", "{}"))
    entries: dict[str, dict] = {}
    units = 0
    while batch := reader.read_batch(batch_size):
        for _, data in batch:
            units += 1
            ext = data.extensions
            entry = entries.get(ext["po_entry_index"])
            if entry is None:
                entry = entries[ext["po_entry_index"]] = _entry_view(data)
            if "gettext_index" in ext and data.target:
                entry["msgstr_plural"][ext["gettext_index"]] = _as_polib_keeps(data.target)
    assert reader.closed
    return header, list(entries.values()), units


def _entry_view(data) -> dict:
    """The entry of the first unit it gave: every PO field rides on that unit."""
    ext = data.extensions
    comments = {"translator": [], "extracted": []}
    for comment in data.comments:
        comments[comment.extensions["po_comment_kind"]].append(comment.context.lstrip())
    references = ext.get("references")
    plural = "gettext_index" in ext
    return {
        "msgctxt": _as_polib_keeps(ext.get("po_msgctxt")),
        "msgid": _as_polib_keeps(ext["po_msgid"]),
        "msgid_plural": _as_polib_keeps(ext.get("po_msgid_plural", "")),
        "msgstr": "" if plural else _as_polib_keeps(data.target or ""),
        "msgstr_plural": {},
        "fuzzy": data.status is TranslationStatus.DRAFT,
        "flags": ext["flags"].split(", ") if "flags" in ext else [],
        "references": references.split(", ") if references else [],
        "translator_comments": comments["translator"],
        "extracted_comments": comments["extracted"],
    }


def _lines(text: str) -> list[str]:
    return [line.lstrip() for line in text.split("\n")] if text else []


def _polib_view(entry: polib.POEntry) -> dict:
    return {
        "msgctxt": entry.msgctxt,
        "msgid": entry.msgid,
        "msgid_plural": entry.msgid_plural,
        "msgstr": entry.msgstr,
        "msgstr_plural": {str(k): v for k, v in sorted(entry.msgstr_plural.items()) if v},
        "fuzzy": "fuzzy" in entry.flags,
        "flags": [f for f in entry.flags if f != "fuzzy"],
        "references": [f"{p}:{n}" if n else p for p, n in entry.occurrences],
        "translator_comments": _lines(entry.tcomment),
        "extracted_comments": _lines(entry.comment),
    }


_POLIB_KEEPS = str.maketrans({"\a": "\\a"})


def _as_polib_keeps(text: str | None) -> str | None:
    return None if text is None else text.translate(_POLIB_KEEPS)


def _live(catalogue: polib.POFile) -> list[polib.POEntry]:
    """The entries that become units: not obsolete, with a msgid."""
    return [e for e in catalogue if not e.obsolete and e.msgid]


def _expected_units(catalogue: polib.POFile) -> int:
    """Units the native reader makes: one per live entry, one per plural form index, and one
    per form below the header's nplurals (gettext's rules count at most 32) an entry lacks."""
    plural_forms = next(
        (v for k, v in catalogue.metadata.items() if k.strip().lower() == "plural-forms"), ""
    )
    found = re.search(r"(?:^|;)\s*nplurals\s*=\s*(\d+)\s*(?:;|$)", plural_forms)
    count = int(found.group(1)) if found and 0 < int(found.group(1)) <= 32 else 1
    return sum(
        len({*range(count), *e.msgstr_plural}) if e.msgid_plural else 1 for e in _live(catalogue)
    )


def compare_with_polib(path: Path) -> list[str]:
    """Differences between the native entries of `path` and polib's, as short texts."""
    header, entries, units = read_native(path)
    catalogue = polib.pofile(str(path), wrapwidth=0)
    problems = []
    theirs_header = {k.strip(): v.split("\n")[0] for k, v in catalogue.metadata.items()}
    if header != theirs_header:
        differing = sorted(
            k for k in {*header, *theirs_header} if header.get(k) != theirs_header.get(k)
        )
        problems.append(
            f"{path}: header fields differ: "
            + "; ".join(f"{k!r}: {header.get(k)!r} != {theirs_header.get(k)!r}" for k in differing)
        )
    theirs = [_polib_view(e) for e in _live(catalogue)]
    if len(entries) != len(theirs):
        problems.append(f"{path}: {len(entries)} entries, polib {len(theirs)}")
    for index, (mine, their) in enumerate(zip(entries, theirs, strict=False)):
        if mine != their:
            keys = [k for k in mine if mine[k] != their.get(k)]
            problems.append(
                f"{path} entry {index}: "
                + "; ".join(f"{k}: {mine[k]!r} != {their.get(k)!r}" for k in keys)
            )
            break
    if units != _expected_units(catalogue):
        problems.append(f"{path}: {units} units, expected {_expected_units(catalogue)}")
    return problems


def test_shared_corpus_agrees_with_polib(corpus):
    catalogues = sorted((corpus / "po").glob("*.po"))
    assert catalogues
    problems = [p for path in catalogues for p in compare_with_polib(path)]
    assert not problems, "\n".join(problems[:20])


def test_installed_catalogues_agree_with_polib(installed_catalogues):
    with ThreadPoolExecutor(max_workers=4) as pool:
        problems = [
            p for found in pool.map(compare_with_polib, installed_catalogues) for p in found
        ]
    assert not problems, f"{len(problems)} catalogues differ:\n" + "\n".join(problems[:20])


def _source_file(messages: list[str]) -> str:
    """A C file whose gettext calls xgettext extracts with references and comments."""
    lines = ["#include <libintl.h>", "void f(int n) {"]
    for number, text in enumerate(messages):
        lines.append(f"  /* TRANSLATORS: note {number} */")
        if number % 5 == 0:
            lines.append(f'  ngettext("{text}", "{text} (%d)", n);')
        elif number % 7 == 0:
            lines.append(f'  pgettext("menu {number}", "{text}");')
        else:
            lines.append(f'  gettext("{text} %s");')
    return "\n".join([*lines, "}"]) + "\n"


def _extract(tmp_path: Path, name: str, messages: list[str]) -> Path:
    source = tmp_path / f"{name}.c"
    source.write_text(_source_file(messages))
    pot = tmp_path / f"{name}.pot"
    subprocess.run(
        [
            "xgettext",
            "--language=C",
            "--keyword=pgettext:1c,2",
            "--add-comments=TRANSLATORS",
            "--from-code=UTF-8",
            "-o",
            str(pot),
            str(source),
        ],
        check=True,
        cwd=tmp_path,
    )
    return pot


def _translate(pot: Path, target: Path) -> None:
    catalogue = polib.pofile(str(pot))
    catalogue.metadata["Language"] = "de"
    catalogue.metadata["Content-Type"] = "text/plain; charset=UTF-8"
    catalogue.metadata["Plural-Forms"] = "nplurals=2; plural=(n != 1);"
    for entry in catalogue:
        if entry.msgid_plural:
            entry.msgstr_plural = {0: f"de {entry.msgid}", 1: f"de {entry.msgid_plural}"}
        else:
            entry.msgstr = f"de {entry.msgid}"
    catalogue.save(str(target))


def test_msgmerge_and_msgcat_outputs_read(tmp_path):
    """Previous (#|), obsolete (#~) and obsolete previous (#~|) lines, as the tools write them."""
    words = [f"Message number {n} about the open file" for n in range(40)]
    old = tmp_path / "old.po"
    _translate(_extract(tmp_path, "v1", words), old)
    # Version 2 edits some messages (fuzzy matches with #| lines) and drops others (#~).
    edited = [w.replace("open", "opened") if n % 3 == 0 else w for n, w in enumerate(words)]
    merged = tmp_path / "merged.po"
    subprocess.run(
        [
            "msgmerge",
            "--previous",
            "--quiet",
            "-o",
            str(merged),
            str(old),
            str(_extract(tmp_path, "v2", edited[:30])),
        ],
        check=True,
    )
    # Version 3 drops the edited messages: their entries become obsolete with #~| lines.
    remaining = [w for n, w in enumerate(edited[:30]) if n % 3 != 0]
    merged_again = tmp_path / "merged-again.po"
    subprocess.run(
        [
            "msgmerge",
            "--previous",
            "--quiet",
            "-o",
            str(merged_again),
            str(merged),
            str(_extract(tmp_path, "v3", remaining)),
        ],
        check=True,
    )
    concatenated = tmp_path / "concatenated.po"
    subprocess.run(["msgcat", "-o", str(concatenated), str(merged), str(old)], check=True)

    outputs = {"merged": merged, "merged_again": merged_again, "concatenated": concatenated}
    prefixes = {
        name: {line[:3] for line in path.read_text().splitlines()} for name, path in outputs.items()
    }
    assert {"#| ", "#~ "} <= prefixes["merged"]
    assert "#~|" in prefixes["merged_again"]
    assert {"#: ", "#. ", "#, "} <= prefixes["concatenated"]
    for path in outputs.values():
        assert compare_with_polib(path) == []
    # Previous lines of live entries ride along; obsolete entries, with or without them, give
    # no unit (compare_with_polib counted the units against polib's live entries).
    reader = PoReader(str(merged))
    previous = [d.extensions.get("po_previous") for _, d in reader.read_batch(16384)]
    assert any(p and p.startswith("msgid ") for p in previous)
