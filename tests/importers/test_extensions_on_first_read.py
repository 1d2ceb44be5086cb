"""Imported units keep their extensions packed until first read: no dict is made per unit at
import. Nothing of it shows to a caller: a unit's extensions, read at any time and by any
road (attribute, equality, repr, pickle, copy, the writers), are those the file says."""

import copy
import dataclasses
import gc
import json
import pickle
from pathlib import Path

import pytest
from lxml import etree

from pavix.exporters import export_json_i18n, export_xliff
from pavix.importers import import_json_i18n, import_xliff

DATA = Path(__file__).resolve().parent / "data"

# Keys a dotted unit id cannot tell apart from nesting, quotes, escapes and text beyond ASCII.
NESTED = {
    "menu": {"file.open": "Open the file", "file": {"open": "Open"}, "quit": "Quit"},
    'say "hi"': "Hi",
    "back\\slash": {"tab\there": "Tab"},
    "ünïcødé": {"日本": "Japan"},
    "skipped": [1, 2],
}


def string_leaves(value, path=()):
    """(path, text) of every string leaf, in document order: the oracle's walk."""
    if isinstance(value, str):
        yield list(path), value
    elif isinstance(value, dict):
        for key, child in value.items():
            yield from string_leaves(child, (*path, key))


def holds_a_dict(unit) -> bool:
    return any(isinstance(value, dict) for value in gc.get_referents(unit))


@pytest.fixture
def nested_json(tmp_path):
    path = tmp_path / "nested.json"
    path.write_text(json.dumps(NESTED, ensure_ascii=False), encoding="utf-8")
    return path


def test_each_json_leaf_names_its_path_when_read_and_not_before(nested_json):
    units = import_json_i18n(str(nested_json), progress=False).data
    assert not any(holds_a_dict(unit) for unit in units.values())
    paths = [json.loads(unit.extensions["json_path"]) for unit in units.values()]
    assert paths == [path for path, _ in string_leaves(NESTED)]
    assert [unit.source for unit in units.values()] == [text for _, text in string_leaves(NESTED)]
    assert {unit.extensions["input_format"] for unit in units.values()} == {"json_i18n"}
    assert all(unit.extensions in gc.get_referents(unit) for unit in units.values())


def read_all_extensions(units):
    for unit in units.values():
        _ = unit.extensions


def behaviour_access(unit, twin):
    assert type(unit.extensions) is dict and unit.extensions == twin.extensions
    assert unit.extensions is unit.extensions  # made once, then kept


def behaviour_compare(unit, twin):
    assert unit == twin and not unit != twin
    twin.extensions["added"] = "x"
    assert unit != twin


def behaviour_repr(unit, twin):
    assert repr(unit) == repr(twin)


def behaviour_pickle(unit, twin):
    assert pickle.loads(pickle.dumps(unit)) == twin


def behaviour_copies(unit, twin):
    shallow, deep = copy.copy(unit), copy.deepcopy(unit)
    assert shallow == deep == twin and shallow.extensions is unit.extensions
    deep.extensions.clear()
    assert unit == twin


def behaviour_mutate(unit, twin):
    unit.extensions.clear()
    assert unit.extensions == {} and twin.extensions


def behaviour_assign(unit, twin):
    unit.extensions = {"mine": "yes"}
    assert unit.extensions == {"mine": "yes"} and unit != twin


def behaviour_as_dict(unit, twin):
    assert dataclasses.asdict(unit) == dataclasses.asdict(twin)


BEHAVIOURS = [
    behaviour_access,
    behaviour_compare,
    behaviour_repr,
    behaviour_pickle,
    behaviour_copies,
    behaviour_mutate,
    behaviour_assign,
    behaviour_as_dict,
]
IMPORTS = {
    "json": lambda path: import_json_i18n(str(path), progress=False),
    "xliff": lambda path: import_xliff(str(path), progress=False),
}


@pytest.mark.parametrize("before_first_read", [True, False], ids=["untouched", "read"])
@pytest.mark.parametrize("behaviour", BEHAVIOURS, ids=lambda b: b.__name__[10:])
@pytest.mark.parametrize("fmt", list(IMPORTS))
def test_an_imported_unit_behaves_as_a_record_before_and_after_its_extensions_are_read(
    nested_json, fmt, behaviour, before_first_read
):
    path = nested_json if fmt == "json" else DATA / "standard_attributes.xlf"
    units = IMPORTS[fmt](path).data
    twins = IMPORTS[fmt](path).data
    read_all_extensions(twins)
    assert all(twin.extensions for twin in twins.values())
    for unit_id, unit in units.items():
        if not before_first_read:
            _ = unit.extensions
        behaviour(unit, twins[unit_id])


def test_xliff_extensions_name_the_units_attributes():
    path = DATA / "standard_attributes.xlf"
    units = import_xliff(str(path), progress=False).data
    ids = [element.get("id") for element in etree.parse(str(path)).iter("{*}trans-unit")]
    assert [unit.extensions["unit_id"] for unit in units.values()] == ids


def test_the_json_writer_reads_paths_where_they_lie(nested_json, tmp_path):
    untouched = import_json_i18n(str(nested_json), progress=False)
    read = import_json_i18n(str(nested_json), progress=False)
    read_all_extensions(read.data)
    for name, document in (("untouched", untouched), ("read", read)):
        export_json_i18n(document, str(tmp_path / f"{name}.json"), nested=True)
    written = (tmp_path / "untouched.json").read_bytes()
    assert written == (tmp_path / "read.json").read_bytes()
    expected = {key: value for key, value in NESTED.items() if key != "skipped"}
    assert json.loads(written) == expected
    # Writing made no unit's extensions.
    assert not any(holds_a_dict(unit) for unit in untouched.data.values())


def test_native_writers_read_extensions_never_read_before(tmp_path):
    path = DATA / "standard_attributes.xlf"
    untouched = import_xliff(str(path), progress=False)
    read = import_xliff(str(path), progress=False)
    read_all_extensions(read.data)
    export_xliff(untouched, str(tmp_path / "untouched.xlf"))
    export_xliff(read, str(tmp_path / "read.xlf"))
    assert (tmp_path / "untouched.xlf").read_bytes() == (tmp_path / "read.xlf").read_bytes()
    assert not any(holds_a_dict(unit) for unit in untouched.data.values())
