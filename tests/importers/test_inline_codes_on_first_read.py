"""Imported units keep their inline codes packed until first read, and stay out of the cycle
collector until a caller could make a cycle through them. Neither shows to a caller: each
unit behaves, before and after its codes are read, as the record a user builds."""

import copy
import dataclasses
import gc
import pickle
from pathlib import Path

import polib
import pytest

from pavix.data.structure import Data, Tags, TargetTags
from pavix.exporters import export_po, export_xliff
from pavix.importers import import_po, import_tmx, import_xliff

DATA = Path(__file__).resolve().parent / "data"


def read_all_codes(units):
    """Every unit's inline codes, read through the attributes (which builds them)."""
    for unit in units.values():
        if unit.tags is not None:
            _ = unit.tags.source_tag_map, unit.tags.target_parts
        for target in unit.targets.values():
            if target.tags is not None:
                _ = target.tags.tag_map


def as_built_by_a_user(unit):
    """The same unit made by the class call from its read values (every field tracked)."""
    return Data(**{field.name: getattr(unit, field.name) for field in dataclasses.fields(Data)})


def tagged(units):
    return [unit_id for unit_id, unit in units.items() if unit.tags is not None]


IMPORTS = {
    "po": lambda path: import_po(str(path), progress=False),
    "tmx": lambda path: import_tmx(str(path), progress=False),
    "xliff": lambda path: import_xliff(str(path), progress=False),
}
FOLDERS = {"po": "*.po", "tmx": "*.tmx", "xliff": "*.xlf"}


@pytest.mark.parametrize("fmt", list(IMPORTS))
def test_units_whose_codes_were_never_read_equal_units_whose_codes_were(corpus, fmt):
    folder = {"po": "po", "tmx": "tmx", "xliff": "xliff"}[fmt]
    files = sorted((corpus / folder).glob(FOLDERS[fmt]))
    assert files
    for path in files:
        untouched = IMPORTS[fmt](path)
        read = IMPORTS[fmt](path)
        read_all_codes(read.data)
        # Compared field by field first (the untouched side builds its codes as it is read).
        assert list(untouched.data) == list(read.data)
        assert untouched == read, path.name
        assert pickle.loads(pickle.dumps(IMPORTS[fmt](path))) == read, path.name


def behaviour_access(unit, twin):
    assert type(unit.tags) is Tags and unit.tags == twin.tags
    assert unit.tags is unit.tags  # made once, then kept


def behaviour_compare(unit, twin):
    assert unit == twin and not unit != twin
    twin.tags.source_parts.append(twin.tags.source_parts[0])
    assert unit != twin


def behaviour_repr(unit, twin):
    assert repr(unit) == repr(twin)


def behaviour_pickle(unit, twin):
    assert pickle.loads(pickle.dumps(unit)) == twin


def behaviour_shallow_copy(unit, twin):
    copied = copy.copy(unit)
    assert copied == twin and copied.tags is unit.tags


def behaviour_deep_copy(unit, twin):
    copied = copy.deepcopy(unit)
    assert copied == twin and copied.tags is not unit.tags
    copied.tags.source_tag_map.clear()
    assert unit == twin


def behaviour_mutate(unit, twin):
    unit.tags.source_tag_map.clear()
    assert unit.tags.source_tag_map == {} and twin.tags.source_tag_map


def behaviour_assign(unit, twin):
    unit.tags = None
    assert unit.tags is None and unit != twin
    unit.tags = twin.tags
    assert unit.tags is twin.tags


def behaviour_as_dict(unit, twin):
    assert dataclasses.asdict(unit) == dataclasses.asdict(twin)


def behaviour_user_built(unit, twin):
    assert as_built_by_a_user(unit) == twin == unit


BEHAVIOURS = [
    behaviour_access,
    behaviour_compare,
    behaviour_repr,
    behaviour_pickle,
    behaviour_shallow_copy,
    behaviour_deep_copy,
    behaviour_mutate,
    behaviour_assign,
    behaviour_as_dict,
    behaviour_user_built,
]


@pytest.mark.parametrize("before_first_read", [True, False], ids=["untouched", "read"])
@pytest.mark.parametrize("behaviour", BEHAVIOURS, ids=lambda b: b.__name__[10:])
def test_an_imported_unit_behaves_as_a_record_before_and_after_its_codes_are_read(
    behaviour, before_first_read
):
    path = DATA / "projection_cases.po"
    units = import_po(str(path), progress=False).data
    twins = import_po(str(path), progress=False).data
    read_all_codes(twins)
    unit_ids = [unit_id for unit_id in tagged(twins)]
    assert unit_ids
    for unit_id in unit_ids:
        unit = units[unit_id]
        if not before_first_read:
            _ = unit.tags.source_tag_map
        behaviour(unit, twins[unit_id])


@pytest.mark.parametrize("fmt", ["po", "xliff"])
def test_no_code_object_exists_before_the_first_read(fmt):
    path = DATA / {"po": "projection_cases.po", "xliff": "restype.xlf"}[fmt]
    twins = IMPORTS[fmt](path).data
    unit_ids = tagged(twins)
    units = IMPORTS[fmt](path).data
    assert unit_ids
    for unit_id in unit_ids:
        held = gc.get_referents(units[unit_id])
        assert not any(isinstance(value, Tags) for value in held)
        made = units[unit_id].tags
        assert made in gc.get_referents(units[unit_id]) and made == twins[unit_id].tags


@pytest.mark.parametrize(
    ("fmt", "importer", "exporter", "path"),
    [
        ("po", import_po, export_po, DATA / "projection_cases.po"),
        ("xliff", import_xliff, export_xliff, DATA / "restype.xlf"),
    ],
)
def test_native_writers_read_codes_never_read_before(tmp_path, fmt, importer, exporter, path):
    untouched = importer(str(path), progress=False)
    read = importer(str(path), progress=False)
    read_all_codes(read.data)
    exporter(untouched, str(tmp_path / f"untouched.{fmt}"))
    exporter(read, str(tmp_path / f"read.{fmt}"))
    written = (tmp_path / f"untouched.{fmt}").read_bytes()
    assert written == (tmp_path / f"read.{fmt}").read_bytes()


def test_a_target_keeps_its_codes_packed_until_read(corpus):
    (path,) = sorted((corpus / "tmx").glob("*.tmx"))[:1]
    units = import_tmx(str(path), progress=False).data
    twins = import_tmx(str(path), progress=False).data
    read_all_codes(twins)
    targets = [
        (unit_id, locale)
        for unit_id, unit in twins.items()
        for locale, target in unit.targets.items()
        if target.tags is not None
    ]
    assert targets
    for unit_id, locale in targets:
        made = units[unit_id].targets[locale].tags
        assert type(made) is TargetTags and made == twins[unit_id].targets[locale].tags


# ---- the cycle collector ---------------------------------------------------------------------


def test_no_imported_unit_is_tracked_plural_forms_included(corpus):
    for path in sorted((corpus / "po").glob("*.po")):
        units = import_po(str(path), progress=False).data
        catalogue = polib.pofile(str(path))
        forms = sum(len(entry.msgstr_plural) or 2 for entry in catalogue if entry.msgid_plural)
        # A plural form's Plural record is reached through a getter, like the containers.
        assert not [unit for unit in units.values() if gc.is_tracked(unit)], path.name
        # Tracked as the getter hands it out (a few dozen reads later it may leave again).
        with_plural = [
            (unit, gc.is_tracked(unit)) for unit in units.values() if unit.plural is not None
        ]
        assert len(with_plural) == forms and all(tracked for _, tracked in with_plural)


@pytest.mark.parametrize(
    ("fmt", "name"), [("po", "glib20.fr.po"), ("tmx", "glib20.pl.tmx"), ("xliff", "glib20.pl.xlf")]
)
def test_a_full_collection_after_an_import_walks_few_objects(corpus, fmt, name):
    path = corpus / fmt / name
    gc.collect()
    before = len(gc.get_objects())
    document = IMPORTS[fmt](path)
    added = len(gc.get_objects()) - before
    # The units and their codes (hundreds of thousands of objects tracked before) are out of
    # the collector's sight; what is left is the document, its dict, the plural forms and a
    # few memo entries.
    assert len(document.data) > 1000 and added < len(document.data) // 4


READS_THAT_TRACK = {
    "extensions": lambda unit: unit.extensions,
    "comments": lambda unit: unit.comments,
    "meta": lambda unit: unit.meta,
    "targets": lambda unit: unit.targets,
    "tags": lambda unit: unit.tags,
    "pickle": lambda unit: pickle.dumps(unit),
    "copy": lambda unit: copy.copy(unit),
    "plural": lambda unit: unit.plural,
    "assign a list": lambda unit: setattr(unit, "comments", []),
}
READS_THAT_KEEP_OUT = {
    "texts and members": lambda unit: (unit.source, unit.target, unit.status),
    "assign a text": lambda unit: setattr(unit, "target", "x"),
    "assign a member": lambda unit: setattr(unit, "status", unit.status),
}


@pytest.mark.parametrize("read", list(READS_THAT_TRACK))
def test_a_unit_returns_to_the_collector_when_a_caller_reaches_its_containers(read):
    path = str(DATA / "projection_cases.po")
    twins = import_po(path, progress=False).data
    unit_id = next(key for key, twin in twins.items() if twin.tags and twin.plural is not None)
    unit = import_po(path, progress=False).data[unit_id]
    assert not gc.is_tracked(unit)
    for keep_out in READS_THAT_KEEP_OUT.values():
        keep_out(unit)
    assert not gc.is_tracked(unit)
    READS_THAT_TRACK[read](unit)
    assert gc.is_tracked(unit)


def test_a_cycle_made_through_an_imported_unit_is_collected():
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    unit = next(unit for unit in units.values() if not gc.is_tracked(unit))
    del units
    unit.comments.append(unit)
    gc.collect()
    del unit
    # The unit and its list of comments, unreachable but for each other.
    assert gc.collect() >= 2


def test_a_cycle_made_through_an_imported_target_is_collected():
    units = import_tmx(str(DATA / "standard_attributes.tmx"), progress=False).data
    unit = next(unit for unit in units.values() if not gc.is_tracked(unit))
    del units
    targets = unit.targets
    assert targets and gc.is_tracked(unit) and gc.is_tracked(targets)
    target = next(iter(targets.values()))
    target.comments.append(unit)
    del unit, targets, target
    # The unit, its targets, the target and the target's comments.
    assert gc.collect() >= 4


def test_showing_units_keeps_them_out_of_the_collector_and_comparing_them_for_a_while():
    path = str(DATA / "projection_cases.po")
    units, twins = (import_po(path, progress=False).data for _ in range(2))
    untracked = [key for key, unit in units.items() if not gc.is_tracked(unit)]
    assert untracked
    for key in untracked:
        assert repr(units[key]) == repr(twins[key])
        assert not gc.is_tracked(units[key])
    # A comparison hands the values to __eq__ methods that may be the caller's: the units wait
    # among the records that handed out a value lately, and leave once others followed.
    for key in untracked:
        assert units[key] == twins[key]
    assert gc.is_tracked(units[untracked[-1]])
    for other in [Data(source=str(n)) for n in range(64)]:
        _ = other.comments
    assert not any(gc.is_tracked(units[key]) for key in untracked)
