"""The JSON i18n and CSV writers' bytes, pinned: the corpus's peer JSON and CSV files and a
real-text sheet of 3,000 units (placeholders, nested and odd keys, plural messages, two
locales) read and written again give exactly the digests recorded in writer_bytes.json.
Any change of the writers' inner road must keep these; the flat JSON output is also judged
by json.loads against the units themselves."""

from __future__ import annotations

import csv
import gc
import hashlib
import json
from pathlib import Path

import pytest
from peer_files import peer_files

from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.exporters import export_csv, export_json_i18n
from pavix.importers import import_csv, import_json_i18n

PINNED = json.loads((Path(__file__).parent / "writer_bytes.json").read_text(encoding="utf-8"))
PLACEHOLDERS = ["{name}", "%s", "{{count}}", "%(user)s", "{0}", "$1", "%d"]
PLURAL = "{count, plural, one {# %s} other {# %s}}"
ODD_IDS = ["a..b{}", "trailing.{}.", ".lead{}", "ünï.ключ{}", 'q"uote\\{}', "tab\t{}", "sp ace.{}"]


def real_pairs(corpus: Path) -> list[tuple[str, str]]:
    import polib

    pairs: list[tuple[str, str]] = []
    for path in sorted((corpus / "po").glob("*.po"))[:6]:
        pairs.extend((e.msgid, e.msgstr) for e in polib.pofile(str(path)) if e.msgstr)
    assert len(pairs) > 500
    return pairs


def sheet_rows(corpus: Path, count: int = 3000) -> list[dict[str, str]]:
    pairs = real_pairs(corpus)
    rows = []
    for index in range(count):
        source, target = pairs[(index * 7) % len(pairs)]
        placeholder = PLACEHOLDERS[index % len(PLACEHOLDERS)]
        if index % 3 == 0:
            source, target = f"{source} {placeholder}", f"{placeholder} {target}"
        if index % 11 == 0:
            source = PLURAL % (source[:20], source[:25])
            target = PLURAL % (target[:20], target[:25])
        if index % 13 == 0:
            key = ODD_IDS[index % len(ODD_IDS)].format(index)
        elif index % 17 == 0 and index < 17 * 9:
            key = f"sec{index % 9}"  # a leaf where other units nest below it
        else:
            key = f"sec{index % 9}.group{index % 5}.key{index}"
        status = ["translated", "", "new"][index % 3]
        rows.append(
            {
                "id": key,
                "en": source,
                "de": "" if index % 19 == 0 else target,
                "status": status,
                "comment": f"note {index}" if index % 4 == 0 else "",
            }
        )
    return rows


@pytest.fixture(scope="module")
def sheet(corpus, tmp_path_factory) -> Path:
    path = tmp_path_factory.mktemp("sheet") / "real.csv"
    with path.open("w", encoding="utf-8", newline="") as handle:
        writer = csv.DictWriter(handle, fieldnames=["id", "en", "de", "status", "comment"])
        writer.writeheader()
        writer.writerows(sheet_rows(corpus))
    return path


def digest(path: Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


def json_outputs(document, tmp_path: Path, layouts=(True, False)) -> dict[str, str]:
    found = {}
    for nested in layouts:
        for resolve in (True, False):
            out = tmp_path / f"out-{nested}-{resolve}.json"
            export_json_i18n(document, out, nested, resolve_placeholders=resolve)
            found[f"json nested={nested} resolve={resolve}"] = digest(out)
    return found


def csv_outputs(document, tmp_path: Path) -> dict[str, str]:
    found = {}
    for resolve in (True, False):
        out = tmp_path / f"out-{resolve}.csv"
        export_csv(document, out, resolve_placeholders=resolve)
        found[f"csv resolve={resolve}"] = digest(out)
    return found


def two_locale_document(document: BaseStructure) -> BaseStructure:
    """Units in de and fr, some with a stored json_path, written as a folder of files."""
    units = {}
    for index, (key, unit) in enumerate(document.data.items()):
        if index % 4 == 0:
            continue
        targets = {"de": TargetData(text=f"de {unit.source}")}
        if index % 3:
            targets["fr"] = TargetData(text=None if index % 5 == 0 else f"fr {index}")
        extensions = (
            {"json_path": json.dumps(["p\u00e9", key, str(index)])} if index % 7 == 0 else {}
        )
        units[key] = Data(unit.source, targets=targets, extensions=extensions)
    return BaseStructure(
        source_locale="en", target_locale=None, target_locales=("de", "fr"), data=units
    )


def folder_digests(document, tmp_path: Path, layouts=(True, False)) -> dict[str, str]:
    found = {}
    for nested in layouts:
        out = tmp_path / f"folder-{nested}"
        export_json_i18n(document, out, nested)
        for each in sorted(out.iterdir()):
            found[f"folder nested={nested} {each.name}"] = digest(each)
    return found


def without_leaves_under_branches(document: BaseStructure) -> BaseStructure:
    """The document less the units whose key is a branch of another's key: a nested file
    cannot hold both, and refuses them."""
    branches = {key[:at] for key in document.data for at, char in enumerate(key) if char == "."}
    data = {key: unit for key, unit in document.data.items() if key not in branches}
    return BaseStructure(
        source_locale=document.source_locale,
        target_locale=document.target_locale,
        target_locales=document.target_locales,
        data=data,
    )


def sheet_digests(sheet: Path, tmp_path: Path) -> dict[str, str]:
    document = import_csv(str(sheet), "en", "de", progress=False)
    with pytest.raises(ValueError, match='unit "sec8"'):
        export_json_i18n(document, tmp_path / "refused.json")
    nestable = without_leaves_under_branches(document)
    found = json_outputs(document, tmp_path, (False,)) | csv_outputs(document, tmp_path)
    found |= json_outputs(nestable, tmp_path, (True,))
    found |= folder_digests(two_locale_document(document), tmp_path, (False,))
    return found | folder_digests(two_locale_document(nestable), tmp_path, (True,))


def test_real_text_sheet_bytes_are_unchanged(sheet, tmp_path):
    assert sheet_digests(sheet, tmp_path) == PINNED["real-text sheet"]


def test_flat_output_is_each_units_target_or_source(sheet, tmp_path):
    """Independent of the digests: json.loads of the flat file against the sheet's rows."""
    out = tmp_path / "flat.json"
    export_json_i18n(import_csv(str(sheet), "en", "de", progress=False), out, False)
    with sheet.open(encoding="utf-8", newline="") as handle:
        expected = {row["id"]: row["de"] or row["en"] for row in csv.DictReader(handle)}
    assert json.loads(out.read_text(encoding="utf-8")) == expected


def corpus_case(corpus: Path, path: Path) -> str:
    return str(path.relative_to(corpus / "peers"))


def peer_digests(corpus: Path, tmp_path: Path, folder: str) -> dict[str, object]:
    found: dict[str, object] = {}
    for path in peer_files(corpus, folder):
        try:
            if folder == "json":
                document = import_json_i18n(str(path), "en", "fr", progress=False)
            else:
                document = import_csv(str(path), "en", "de", progress=False)
        except (ValueError, UnicodeError) as error:
            found[corpus_case(corpus, path)] = f"unread: {type(error).__name__}"
            continue
        outputs = json_outputs(document, tmp_path) | csv_outputs(document, tmp_path)
        found[corpus_case(corpus, path)] = outputs
    return found


@pytest.mark.parametrize("folder", ["json", "csv"])
def test_peer_files_bytes_are_unchanged(corpus, tmp_path, folder):
    assert peer_digests(corpus, tmp_path, folder) == PINNED[folder]


@pytest.mark.parametrize("resolve", [True, False])
@pytest.mark.parametrize("nested", [True, False])
def test_writing_makes_no_objects_per_unit(tmp_path, nested, resolve):
    """The writer reads the units' storage and projects their placeholders from the native
    form: writing a document (targets or none, placeholders or none) leaves no new collected
    objects behind, so the first collection after it does not walk the whole document."""
    sheet = tmp_path / "plain.csv"
    with sheet.open("w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(["id", "en", "de"])
        for i in range(3000):
            source = f"text {i} {{name}}" if i % 2 else f"text {i}"
            writer.writerow([f"s{i % 7}.k{i}", source, "" if i % 3 else f"Text %s {i}"])
    document = import_csv(str(sheet), "en", "de", progress=False)
    gc.collect()
    before = len(gc.get_objects())
    export_json_i18n(document, tmp_path / "out.json", nested, resolve_placeholders=resolve)
    gc.collect()
    assert len(gc.get_objects()) - before < 100
