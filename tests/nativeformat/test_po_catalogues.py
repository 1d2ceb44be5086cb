"""The native PO engine on real catalogues, entry by entry beside polib.

Catalogues: the shared corpus, every ``.mo`` catalogue of the installed Debian packages turned
back into PO with ``msgunfmt``, and ``msgmerge --previous`` / ``msgcat`` outputs holding
``#|``, ``#~`` and ``#~|`` lines. Until ``PoReader`` is bound, the engine is reached through
the test-only ``pavix_po_dump`` tool of the C++ test build, which prints the entries it
reads as JSON lines; once it is bound, ``read_native`` below becomes a ``PoReader`` read and
the comparison moves from entries to units.
"""

from __future__ import annotations

import json
import os
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import polib
import pytest

REPO = Path(__file__).resolve().parents[2]


def _find_corpus() -> Path | None:
    for parent in Path(__file__).resolve().parents:
        candidate = parent / "shared" / "corpus" / "po"
        if candidate.is_dir():
            return candidate
    return None


def _find_dump_tool() -> Path:
    for build in ("build/cpp-tests-sanitize", "build/cpp-tests"):
        if os.environ.get("PAVIX_SANITIZE", "0") != "1" and "sanitize" in build:
            continue
        tool = REPO / build / "tests" / "cpp" / "pavix_po_dump"
        if tool.exists():
            return tool
    pytest.fail("pavix_po_dump is missing: scripts/test.sh builds it with the C++ tests")


CORPUS = _find_corpus()
LOCALE_ROOT = Path("/usr/share/locale")

# Where the native reader differs from polib on purpose; each difference is normalised away
# in `_polib_view` and listed here:
# - Comment text: polib drops exactly the two characters "# " or three "#. "; the native
#   reader drops the marker and all White_Space after it. Generated catalogues always write
#   one space, so the two agree on them; the comparison strips the leading white space.
# - Escapes: polib resolves \\ \" \n \t \r \v \b \f but keeps \a as written (bash's
#   catalogues use it); the native reader resolves it, so its texts are compared with U+0007
#   written back as polib keeps it (`_as_polib_keeps`). Octal and hexadecimal escapes do
#   not occur in these catalogues (msgunfmt writes no such escape).
# - Header lines without a colon: polib appends them to the value of the field before; the
#   native reader skips them. The comparison keeps the first line of polib's values.
# - Header field names: polib trims the value only; the native reader trims the name too
#   (adduser's Ukrainian catalogue has a wrapped Plural-Forms line "… ? 1 : 2);").


def read_native(path: Path) -> tuple[dict, list[dict]]:
    """The header fields and the entries the native engine reads from `path`."""
    done = subprocess.run(
        [str(_find_dump_tool()), str(path)], capture_output=True, text=True, check=False
    )
    assert done.returncode == 0, f"{path}: {done.stderr.strip()}"
    lines = done.stdout.splitlines()
    header = json.loads(lines[0])["header"]
    return header, [json.loads(line) for line in lines[1:]]


def count_native_units(path: Path) -> int:
    done = subprocess.run(
        [str(_find_dump_tool()), "--units", str(path)], capture_output=True, text=True, check=False
    )
    assert done.returncode == 0, f"{path}: {done.stderr.strip()}"
    return json.loads(done.stdout)["units"]


def _lines(text: str) -> list[str]:
    return [line.lstrip() for line in text.split("\n")] if text else []


def _polib_view(entry: polib.POEntry) -> dict:
    return {
        "msgctxt": entry.msgctxt,
        "msgid": entry.msgid,
        "msgid_plural": entry.msgid_plural,
        "msgstr": entry.msgstr,
        "msgstr_plural": {str(k): v for k, v in sorted(entry.msgstr_plural.items())},
        "flags": list(entry.flags),
        "occurrences": [list(o) for o in entry.occurrences],
        "translator_comments": _lines(entry.tcomment),
        "extracted_comments": _lines(entry.comment),
        "obsolete": bool(entry.obsolete),
    }


_POLIB_KEEPS = str.maketrans({"\a": "\\a"})


def _as_polib_keeps(text: str | None) -> str | None:
    return None if text is None else text.translate(_POLIB_KEEPS)


def _native_view(entry: dict) -> dict:
    view = {k: v for k, v in entry.items() if k != "previous"}
    for key in ("msgctxt", "msgid", "msgid_plural", "msgstr"):
        view[key] = _as_polib_keeps(view[key])
    view["msgstr_plural"] = {k: _as_polib_keeps(v) for k, v in view["msgstr_plural"].items()}
    view["translator_comments"] = [c.lstrip() for c in entry["translator_comments"]]
    view["extracted_comments"] = [c.lstrip() for c in entry["extracted_comments"]]
    return view


def _expected_units(catalogue: polib.POFile) -> int:
    """Units the native reader makes: one per live entry, one per plural form index."""
    total = 0
    for entry in catalogue:
        if entry.obsolete or not entry.msgid:
            continue
        total += len({0, *entry.msgstr_plural}) if entry.msgid_plural else 1
    return total


def compare_with_polib(path: Path) -> list[str]:
    """Differences between the native entries of `path` and polib's, as short texts."""
    header, entries = read_native(path)
    catalogue = polib.pofile(str(path), wrapwidth=0)
    problems = []
    ours_header = dict(header)
    theirs_header = {k.strip(): v.split("\n")[0] for k, v in catalogue.metadata.items()}
    if ours_header != theirs_header:
        differing = sorted(
            k for k in {*ours_header, *theirs_header} if ours_header.get(k) != theirs_header.get(k)
        )
        problems.append(
            f"{path}: header fields differ: "
            + "; ".join(
                f"{k!r}: {ours_header.get(k)!r} != {theirs_header.get(k)!r}" for k in differing
            )
        )
    theirs = [_polib_view(e) for e in catalogue]
    ours = [_native_view(e) for e in entries]
    if len(ours) != len(theirs):
        problems.append(f"{path}: {len(ours)} entries, polib {len(theirs)}")
    for index, (mine, their) in enumerate(zip(ours, theirs, strict=False)):
        if mine != their:
            keys = [k for k in mine if mine[k] != their.get(k)]
            problems.append(
                f"{path} entry {index}: "
                + "; ".join(f"{k}: {mine[k]!r} != {their.get(k)!r}" for k in keys)
            )
            break
    units = count_native_units(path)
    if units != _expected_units(catalogue):
        problems.append(f"{path}: {units} units, expected {_expected_units(catalogue)}")
    return problems


@pytest.fixture(scope="module")
def msgunfmt_catalogues(tmp_path_factory) -> list[Path]:
    """Every installed .mo catalogue as a UTF-8 PO file."""
    if shutil.which("msgunfmt") is None:
        pytest.fail("msgunfmt is missing: scripts/apt-packages.txt installs gettext")
    out = tmp_path_factory.mktemp("msgunfmt")
    sources = sorted(LOCALE_ROOT.glob("*/LC_MESSAGES/*.mo"))
    assert len(sources) > 100, "the gettext, coreutils and bash translations are expected"

    def convert(numbered: tuple[int, Path]) -> Path:
        number, mo = numbered
        target = out / f"{number:05d}-{mo.parts[-3]}-{mo.stem}.po"
        po = subprocess.run(["msgunfmt", str(mo)], capture_output=True, check=True).stdout
        # The reader reads UTF-8 only; catalogues in other charsets are converted first.
        done = subprocess.run(
            ["msgconv", "--force-po", "--to-code=UTF-8", "-o", str(target), "-"],
            input=po,
            capture_output=True,
            check=False,
        )
        assert done.returncode == 0, f"msgconv failed on {mo}"
        return target

    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(convert, enumerate(sources)))


def test_shared_corpus_agrees_with_polib():
    assert CORPUS is not None, "shared/corpus/po not found beside the repository"
    catalogues = sorted(CORPUS.glob("*.po"))
    assert catalogues
    problems = [p for path in catalogues for p in compare_with_polib(path)]
    assert not problems, "\n".join(problems[:20])


def test_installed_catalogues_agree_with_polib(msgunfmt_catalogues):
    with ThreadPoolExecutor(max_workers=4) as pool:
        problems = [p for found in pool.map(compare_with_polib, msgunfmt_catalogues) for p in found]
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
        _, entries = read_native(path)
        assert any(e["obsolete"] for e in entries) or path == concatenated
    _, entries = read_native(merged)
    assert any(e["previous"] and not e["obsolete"] for e in entries)
    _, entries = read_native(merged_again)
    assert any(e["previous"] and e["obsolete"] for e in entries)
