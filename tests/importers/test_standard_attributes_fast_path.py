"""Attributes that common tools write on every unit (TMX ``tu@srclang``, XLIFF ``approved``)
are read by the whole-file native loader instead of sending the file to the extractors; the
units are those the extractors build. Gettext plural groups still take the extractors' road,
which reads the group's plural forms."""

from pathlib import Path

import pytest

from pavix.importers import _tmx, _xliff, import_tmx, import_xliff
from pavix.parsers.interchange import try_native_materialize
from pavix.parsers.projection import _projection_options
from pavix.parsers.tmx.models import TmxParseMode
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

DATA = Path(__file__).resolve().parent / "data"

CASES = {
    "tmx srclang": ("standard_attributes.tmx", import_tmx, "tmx", True),
    "xliff approved": ("standard_attributes.xlf", import_xliff, "xliff", True),
    "xliff plural group": ("plural_group.xlf", import_xliff, "xliff", False),
}


@pytest.mark.parametrize("case", list(CASES))
def test_the_native_loader_gives_the_units_of_the_extractors(case):
    name, importer, kind, loaded_natively = CASES[case]
    path = DATA / name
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
