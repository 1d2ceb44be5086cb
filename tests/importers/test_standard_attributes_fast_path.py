"""Attributes that common tools write on every unit (TMX ``tu@srclang``, XLIFF ``approved``)
and the gettext plural forms of XLIFF files are read by the whole-file native loader instead
of sending the file to the extractors; the units are those the extractors build."""

from pathlib import Path

import pytest

from pavix._formats.tmx import importing as _tmx
from pavix._formats.xliff import importing as _xliff
from pavix._reading.projection import _projection_options
from pavix.importers import import_tmx, import_xliff
from pavix.parsers.interchange import try_native_materialize
from pavix.parsers.tmx.models import TmxParseMode
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

DATA = Path(__file__).resolve().parent / "data"

CASES = {
    "tmx srclang": ("standard_attributes.tmx", import_tmx, "tmx", True),
    "xliff approved": ("standard_attributes.xlf", import_xliff, "xliff", True),
    "xliff plural group": ("plural_group.xlf", import_xliff, "xliff", True),
    "xliff restype": ("restype.xlf", import_xliff, "xliff", True),
    # A note is read by the full unit parser, in the same native pass.
    "xliff restype and note": ("restype_noted.xlf", import_xliff, "xliff", True),
}


@pytest.mark.parametrize("case", list(CASES))
def test_the_native_loader_gives_the_units_of_the_extractors(case):
    name, importer, kind, loaded_natively = CASES[case]
    assert_native_units_are_extracted_units(DATA / name, importer, kind, loaded_natively)


def assert_native_units_are_extracted_units(path, importer, kind, loaded_natively=True):
    assert (try_native_materialize(str(path), kind) is not None) is loaded_natively
    for include_tags in (False, True):
        fast = importer(str(path), include_tags=include_tags)
        options = _projection_options(
            include_tags, TagSyntax.NATIVE, UnsupportedTagPolicy.ERROR, True, True, None
        )
        if kind == "tmx":
            extracted = _tmx._import_with_reader(
                str(path), None, None, None, TmxParseMode.FULL, options
            )
        else:
            extracted = _xliff._import_with_reader(str(path), options)
        assert list(fast.data) == list(extracted.data)
        assert fast.data == extracted.data


def test_states_and_plural_forms_keep_what_the_files_say():
    units = import_xliff(str(DATA / "standard_attributes.xlf"), progress=False).data
    statuses = {unit_id: unit.status.value for unit_id, unit in units.items()}
    assert statuses == {"1": "unknown", "2": "translated", "3": "translated", "4": "new"}
    forms = import_xliff(str(DATA / "plural_group.xlf"), progress=False).data
    assert forms["files[0]"].plural is not None
    assert forms["files[0]"].plural.variant == "%d files"


PLURAL_FILE = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<file original="app.po" source-language="en" target-language="pl" datatype="po"><body>
{units}</body></file></xliff>"""


def trans_unit(unit_id, source, target):
    return (
        f'<trans-unit id="{unit_id}"><source>{source}</source>'
        f'<target state="translated">{target}</target></trans-unit>\n'
    )


def plural_group(group_id, unit_ids, sources):
    forms = "".join(trans_unit(u, s, s.upper()) for u, s in zip(unit_ids, sources, strict=True))
    return f'<group id="{group_id}" restype="x-gettext-plurals">{forms}</group>\n'


def test_restype_becomes_an_extension_when_not_empty():
    units = import_xliff(str(DATA / "restype.xlf")).data
    restypes = {unit_id: unit.extensions.get("xliff_restype") for unit_id, unit in units.items()}
    assert restypes == {"1": "x-gettext-domain-header", "2": "x-other", "3": None, "4": None}


def plural_file(tmp_path, plain_units):
    units = "".join(trans_unit(f"p{i}", f"plain {i}", f"czysty {i}") for i in range(plain_units))
    units += plural_group("g", ["g[0]", "g[1]", "g[2]"], ["%d file", "%d files", "%d filez"])
    units += trans_unit("dir[0]", "%d dir", "%d katalog")
    units += trans_unit("dir[1]", "%d dirs", "%d katalogi")
    units += plural_group("named", ["one", "other"], ["%d cat", "%d cats"])
    units += trans_unit("orphan[1]", "%d orphans", "%d sieroty")
    units += trans_unit("dir[0]", "%d folder", "%d folder")
    units += trans_unit("lone[0]", "%d lone", "%d samotny")
    path = tmp_path / f"plurals{plain_units}.xlf"
    path.write_text(PLURAL_FILE.format(units=units), encoding="utf-8")
    return path


def test_plural_forms_without_groups_and_with_groups_that_ids_do_not_name(tmp_path):
    # Forms by bracketed ids alone, forms whose ids do not name their group, a later form
    # with no root before it, and a second message under a base already used.
    path = plural_file(tmp_path, 3)
    assert_native_units_are_extracted_units(path, import_xliff, "xliff")
    data = import_xliff(str(path)).data
    assert data["g[0]"].plural.variant == "%d files"
    assert data["g[0]"].extensions["po_msgid_plural"] == "%d files"
    assert data["g[2]"].extensions["po_msgid"] == "%d file"
    assert data["lone[0]"].plural.variant == ""


def test_a_root_form_is_completed_where_ever_a_batch_ends(tmp_path):
    # Units are built 256 at a time: after 255 plain units the root form is the last unit of
    # the first batch and its second form the first of the next, so the root is completed
    # after it was built. It must end as in a file where both forms share a batch. (The
    # extractors lose that completion when the root was projected in the earlier batch.)
    short = import_xliff(str(plural_file(tmp_path, 3))).data
    long = import_xliff(str(plural_file(tmp_path, 255))).data
    assert len(long) == len(short) + 252
    for unit_id, unit in short.items():
        if not unit_id.startswith("p"):
            assert long[unit_id] == unit, unit_id
