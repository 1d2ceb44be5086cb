"""PoExtractor beside the native PoReader and polib on real catalogues.

Catalogues: the shared corpus, and every ``.mo`` catalogue installed on the machine turned
back into PO with ``msgunfmt`` (converted to UTF-8 with ``msgconv``). Both readers read in
gettext mode and must give the same units; the units of the extractor, gathered back into
entries, must match polib's live entries.

Documented differences between the two readers, normalised away in `_comparable` (none of
them shows in these catalogues unless noted):
- Unit ids: the native reader numbers ("po-N") every entry that has a msgctxt line, even an
  empty one, and every entry whose msgid is empty, and takes an id from an extracted comment
  that encodes one (marking the unit with ``pavix_unit_id``); the extractor numbers entries
  with a non-empty msgctxt only (an empty msgid without one is its id) and keeps every
  extracted comment as a comment. Ids are compared where neither rule applies.
- Plural categories: the native reader takes them from a fixed table of languages, the
  extractor from the catalogue's own Plural-Forms rule sampled over counts (the CLDR category
  the counts of a form share). They differ wherever the table and the catalogue's rule order
  the forms differently or the table lacks the language, so the extractor's categories are
  checked against an oracle instead: gettext's own reading of the rule (``gettext.c2py``)
  and the CLDR category of each count (``plural_category``, the service the extractor is
  specified to use).
- A Plural-Forms value the plural-rule reader refuses: the native reader reads on; the
  extractor fails with GettextPluralError at the first plural entry (a catalogue without
  plural entries reads). An nplurals outside 1 to 32 is no refusal: both read on.
- Entry boundaries: the native reader also starts a new entry at a msgid, msgctxt or comment
  line after a msgstr; the extractor only at blank lines (catalogues written by the gettext
  tools always have them).
- Hexadecimal escapes below 256: bytes for the native reader, code points for the extractor.
  Keywords followed by a tab, and lines that end in a lone carriage return, are read by the
  native reader only.
- Comment texts: the native reader drops white space after the marker; the extractor trims
  both ends of the line.
- Extension key order and the document extension ``po_import_mode`` of the native reader.
"""

from __future__ import annotations

import functools
import gettext
import json
import re
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import polib
import pytest
from pavix._nativeformat import PoReader

from pavix.data.structure import PluralCategory, TranslationStatus
from pavix.messages.gettext_plural import GettextPluralError, parse_gettext_plural_forms
from pavix.messages.plural_rules import plural_category
from pavix.parsers.po import PoExtractor
from pavix.parsers.po.extraction import PoImportMode

RAW = {"runtime_placeholders": False, "inline_placeholders": False}


@functools.lru_cache(maxsize=64)
def oracle_categories(locale: str, plural_forms: str) -> dict[str, PluralCategory | None]:
    """Per form index, the one CLDR category of the counts gettext's rule sends there."""
    rule = gettext.c2py(re.search(r"plural\s*=\s*([^;]+)", plural_forms).group(1).strip())
    found: dict[str, set[PluralCategory]] = {}
    for n in [*range(1001), 10000, 100000, 1000000]:
        found.setdefault(str(rule(n)), set()).add(plural_category(locale, n))
    return {k: next(iter(s)) if len(s) == 1 else None for k, s in found.items()}


def _comparable(data) -> tuple:
    extensions = dict(data.extensions)
    extensions.pop("pavix_unit_id", None)
    comments = [
        (c.context.strip(), c.context_key, c.extensions["po_comment_kind"]) for c in data.comments
    ]
    plural = None
    if data.plural is not None:
        plural = (data.plural.variant, data.plural.extensions, data.plural.count)
    return (data.source, data.target, data.status, comments, extensions, plural, data.targets)


def _category_problems(path: Path, extractor: PoExtractor, units: list) -> list[str]:
    # The field in any case, as the gettext tools find it.
    metadata = json.loads(extractor.extensions.get("po_metadata_json", "{}"))
    plural_forms = next((v for k, v in metadata.items() if k.lower() == "plural-forms"), None)
    for unit_id, data in units:
        if data.plural is None:
            continue
        index = data.plural.extensions["gettext_index"]
        expected = None
        if plural_forms and extractor.target_locale:
            expected = oracle_categories(extractor.target_locale, plural_forms).get(index)
        if data.plural.category != expected:
            return [f"{path} unit {unit_id!r}: category {data.plural.category} != {expected}"]
    return []


@functools.lru_cache(maxsize=16)
def _polib_catalogue(path: Path) -> polib.POFile:
    """polib's reading of a catalogue, read once for the checks of one file."""
    return polib.pofile(str(path), wrapwidth=0)


def _refused_rule(path: Path) -> bool:
    """Whether the catalogue has plural entries and a Plural-Forms value the reader refuses."""
    catalogue = _polib_catalogue(path)
    if not any(e.msgid_plural for e in catalogue):
        return False
    try:
        parse_gettext_plural_forms(catalogue.metadata.get("Plural-Forms", ""))
    except GettextPluralError:
        return True
    return False


def compare_readers(path: Path) -> list[str]:
    extractor = PoExtractor(str(path), mode=PoImportMode.GETTEXT)
    try:
        ours = list(extractor.extract(**RAW))
    except GettextPluralError:
        return [] if _refused_rule(path) else [f"{path}: refused its Plural-Forms"]
    reader = PoReader(str(path), mode="gettext")
    theirs = []
    while batch := reader.read_batch(4096):
        theirs.extend(batch)
    problems = _category_problems(path, extractor, ours)
    if len(ours) != len(theirs):
        problems.append(f"{path}: {len(ours)} units, native reader {len(theirs)}")
    for (our_id, our), (their_id, their) in zip(ours, theirs, strict=False):
        numbered = (
            "po_msgctxt" in our.extensions
            or "pavix_unit_id" in their.extensions
            or not our.extensions["po_msgid"]
        )
        if not numbered and our_id != their_id:
            problems.append(f"{path}: id {our_id!r} != {their_id!r}")
            break
        mine, native = _comparable(our), _comparable(their)
        if mine != native:
            fields = ["source", "target", "status", "comments", "extensions", "plural", "targets"]
            differing = [
                f"{f}: {a!r} != {b!r}"
                for f, a, b in zip(fields, mine, native, strict=True)
                if a != b
            ]
            problems.append(f"{path} unit {our_id!r}: " + "; ".join(differing))
            break
    if extractor.target_locale != reader.target_locale:
        problems.append(
            f"{path}: target locale {extractor.target_locale!r} != {reader.target_locale!r}"
        )
    theirs_metadata = {k: v for k, v in reader.extensions.items() if k != "po_import_mode"}
    if extractor.extensions.get("po_metadata_json") != theirs_metadata.get("po_metadata_json"):
        problems.append(f"{path}: header metadata differs")
    return problems


def _entries(path: Path) -> list[dict]:
    """The extractor's units gathered back into entries, as polib shows them."""
    entries: dict[str, dict] = {}
    for _, data in PoExtractor(str(path)).extract(**RAW):
        ext = data.extensions
        entry = entries.get(ext["po_entry_index"])
        if entry is None:
            comments = {"translator": [], "extracted": []}
            for comment in data.comments:
                comments[comment.extensions["po_comment_kind"]].append(comment.context)
            entry = entries[ext["po_entry_index"]] = {
                "msgctxt": ext.get("po_msgctxt"),
                "msgid": ext["po_msgid"],
                "msgid_plural": ext.get("po_msgid_plural", ""),
                "msgstr": "" if "gettext_index" in ext else data.target or "",
                "msgstr_plural": {},
                "fuzzy": data.status is TranslationStatus.DRAFT,
                "flags": ext["flags"].split(", ") if "flags" in ext else [],
                "references": [
                    r.removesuffix(":") for r in ext.get("references", "").split(", ") if r
                ],
                "translator_comments": comments["translator"],
                "extracted_comments": comments["extracted"],
            }
        if "gettext_index" in ext and data.target:
            entry["msgstr_plural"][ext["gettext_index"]] = data.target
    return list(entries.values())


_POLIB_KEEPS = str.maketrans({"\a": "\\a"})


def _polib_entry(entry: polib.POEntry) -> dict:
    def lines(text: str) -> list[str]:
        return [line.strip() for line in text.split("\n")] if text else []

    def keeps(text):
        # polib leaves "\a" as written; the extractor resolves it.
        return text

    return {
        "msgctxt": keeps(entry.msgctxt),
        "msgid": entry.msgid,
        "msgid_plural": entry.msgid_plural,
        "msgstr": entry.msgstr,
        "msgstr_plural": {str(k): v for k, v in sorted(entry.msgstr_plural.items()) if v},
        "fuzzy": "fuzzy" in entry.flags,
        "flags": [f for f in entry.flags if f != "fuzzy"],
        "references": [f"{p}:{n}" if n else p for p, n in entry.occurrences],
        "translator_comments": lines(entry.tcomment),
        "extracted_comments": lines(entry.comment),
    }


def compare_with_polib(path: Path) -> list[str]:
    ours = [
        {k: v.translate(_POLIB_KEEPS) if isinstance(v, str) else v for k, v in e.items()}
        for e in _entries(path)
    ]
    for entry in ours:
        entry["msgstr_plural"] = {
            k: v.translate(_POLIB_KEEPS) for k, v in entry["msgstr_plural"].items()
        }
    catalogue = _polib_catalogue(path)
    theirs = [_polib_entry(e) for e in catalogue if not e.obsolete and e.msgid]
    problems = []
    if len(ours) != len(theirs):
        problems.append(f"{path}: {len(ours)} entries, polib {len(theirs)}")
    for index, (mine, their) in enumerate(zip(ours, theirs, strict=False)):
        if mine != their:
            keys = [k for k in mine if mine[k] != their.get(k)]
            problems.append(
                f"{path} entry {index}: "
                + "; ".join(f"{k}: {mine[k]!r} != {their[k]!r}" for k in keys)
            )
            break
    return problems


def compare_all(path: Path) -> list[str]:
    problems = compare_readers(path)
    if not problems and _refused_rule(path):
        return []  # the documented refusal: no units to compare with polib's entries
    return problems + compare_with_polib(path)


EMPTY_MSGID_HEADER = 'msgid ""\nmsgstr ""\n"Language: de\\n"\n\n'


@pytest.mark.parametrize(
    "entries",
    [
        '#. shown in the menu\nmsgctxt "menu"\nmsgid ""\nmsgstr "Leer"\n\nmsgid "a"\nmsgstr "A"\n',
        'msgctxt ""\nmsgid ""\nmsgstr "z"\n',
        'msgid "a"\nmsgstr "A"\n\n# kept\nmsgid ""\nmsgstr "y"\n',
    ],
    ids=["context", "empty-context", "no-context"],
)
def test_empty_msgids_after_the_header_agree(tmp_path, entries):
    path = tmp_path / "empty.po"
    path.write_text(EMPTY_MSGID_HEADER + entries, encoding="utf-8")
    assert compare_readers(path) == []  # the same units, as many as the native reader gives
    units = list(PoExtractor(str(path), mode=PoImportMode.GETTEXT).extract(**RAW))
    assert len(units) == entries.count("msgid ")


def _reads(read) -> str | None:
    """None when ``read`` succeeds, else the first line of its error."""
    try:
        read()
    except ValueError as error:
        return str(error)
    return None


def _native_units(path: Path) -> list:
    reader = PoReader(str(path), mode="gettext")
    units = []
    while batch := reader.read_batch(4096):
        units.extend(batch)
    return units


@pytest.mark.parametrize(
    ("plural_line", "readable"),
    [
        ('msgstr[1] "y"', True),
        ('msgstr[4294967295] "y"', True),
        # Past 32 bits: neither reader holds such an index.
        ('msgstr[4294967296] "y"', False),
        # A signed index is a syntax error for the gettext tools.
        ('msgstr[+1] "y"', False),
    ],
)
def test_both_readers_take_the_same_plural_indexes(tmp_path, plural_line, readable):
    path = tmp_path / "index.po"
    path.write_text(
        EMPTY_MSGID_HEADER + f'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\n{plural_line}\n',
        encoding="utf-8",
    )
    ours = _reads(lambda: list(PoExtractor(str(path), mode=PoImportMode.GETTEXT).extract(**RAW)))
    theirs = _reads(lambda: _native_units(path))
    assert (ours is None, theirs is None) == (readable, readable), (ours, theirs)
    if readable:
        assert compare_readers(path) == []
    else:
        assert "nsupported PO syntax" in ours and "nsupported PO syntax" in theirs


def test_corpus_catalogues_agree(corpus):
    catalogues = sorted((corpus / "po").glob("*.po"))
    assert catalogues
    problems = [p for path in catalogues for p in compare_all(path)]
    assert not problems, "\n".join(problems[:20])


def test_installed_catalogues_agree(installed_catalogues):
    with ThreadPoolExecutor(max_workers=4) as pool:
        problems = [p for found in pool.map(compare_all, installed_catalogues) for p in found]
    assert not problems, f"{len(problems)} differences:\n" + "\n".join(problems[:30])


# Peers catalogues (under peers/po/) where pavix and polib differ under a rule of pavix's
# readers, with the rule. Every other peers catalogue agrees with polib and between the two
# readers, or is refused by both.
PEER_DIFFERENCES = {
    "polib/tests__test_indented.po": "a keyword followed by a tab: the extractor refuses it",
    "polib/tests__test_iso-8859-15.po": "catalogues are UTF-8; another charset is refused",
    "polib/tests__test_ufeff.po": "a string literal cut by a raw line break is refused",
    "polib/tests__test_syntax_error1.po": "a msgstr without a msgid is passed over; polib refuses",
    "polib/tests__test_unusual_metadata_location.po": "a header entry that is not first",
    "polib/tests__test_utf8.po": "an empty comment line is a comment; polib drops it",
    "django/tests__i18n__commands__app_with_locale__locale__ru__LC_MESSAGES__django.po": (
        "an empty comment line is a comment; polib drops it"
    ),
    "polib/tests__test_weird_occurrences.po": (
        "an empty comment line is a comment; a reference ending in ':' keeps it in the extractor"
    ),
    "gh-symfony-translation/Tests__Fixtures__resources.po": (
        "a reference ending in ':' keeps it in the extractor"
    ),
    "django/tests__i18n__other__locale__fr__LC_MESSAGES__django.po": (
        "a comment block between blank lines belongs to no entry; polib gives it to the next"
    ),
    "sphinx/tests__roots__test-intl__xx__LC_MESSAGES__translation_progress.po": (
        "a comment block between blank lines belongs to no entry; polib gives it to the next"
    ),
}
PEER_SHARDS = 8


def _refused_by_polib(path: Path) -> bool:
    try:
        _polib_catalogue(path)
    except (OSError, ValueError):
        return True
    return False


def peer_problems(corpus: Path, path: Path) -> list[str]:
    """What differs for one peers catalogue: nothing when both readers agree with polib, or
    when pavix refuses with a ValueError a catalogue polib refuses too."""
    polib_refuses = _refused_by_polib(path)
    try:
        problems = compare_all(path) if not polib_refuses else compare_readers(path)
    except ValueError as error:
        return [] if polib_refuses else [f"{path}: refused ({error}) where polib reads it"]
    return problems + ([f"{path}: read where polib refuses it"] if polib_refuses else [])


@pytest.mark.parametrize("index", range(PEER_SHARDS))
def test_peers_catalogues_agree(corpus, index):
    from peer_files import peer_files, shard

    catalogues = peer_files(corpus, "po")
    assert len(catalogues) > 1000
    assert all((corpus / "peers" / "po" / name).is_file() for name in PEER_DIFFERENCES)
    problems = []
    for path in shard(catalogues, index, PEER_SHARDS):
        name = path.relative_to(corpus / "peers" / "po").as_posix()
        found = peer_problems(corpus, path)
        if name not in PEER_DIFFERENCES:
            problems += found
    assert not problems, f"{len(problems)} differences:\n" + "\n".join(problems[:30])
