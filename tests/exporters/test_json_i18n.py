"""The JSON i18n exporter, judged by json.dumps, json.loads and the JSON i18n reader."""

import asyncio
import json
import re
import threading

import pytest

from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.exporters import export_json_i18n, export_json_i18n_async
from pavix.importers import import_json_i18n


def oracle(tree):
    return (json.dumps(tree, indent=2, ensure_ascii=False) + "\n").encode("utf-8")


def document(units, target_locale=None, target_locales=()):
    return BaseStructure(
        source_locale="en",
        target_locale=target_locale,
        target_locales=tuple(target_locales),
        data=units,
    )


def streaming(pairs, target_locale=None):
    return StreamingStructure(source_locale="en", target_locale=target_locale, items=pairs)


def texts(*pairs):
    return [(key, Data(text)) for key, text in pairs]


NESTED_CASES = [
    (texts(("a", "1"), ("b", "2"), ("a", "3")), {"a": "3", "b": "2"}),
    (
        texts(("b", "1"), ("a.x", "2"), ("c", "3"), ("a.y", "4")),
        {"b": "1", "a": {"x": "2", "y": "4"}, "c": "3"},
    ),
    (texts(("a..b", "1"), ("", "2")), {"a": {"": {"b": "1"}}, "": "2"}),
    (
        texts(("a.b.c.d", "deep"), ("e", "after")),
        {"a": {"b": {"c": {"d": "deep"}}}, "e": "after"},
    ),
    ([], {}),
    # Grouped units, branches left at every level, then a branch reopened below the top.
    (
        texts(("a.b.c", "1"), ("a.b.d", "2"), ("a.e", "3"), ("f.g.h", "4"), ("f.i", "5")),
        {"a": {"b": {"c": "1", "d": "2"}, "e": "3"}, "f": {"g": {"h": "4"}, "i": "5"}},
    ),
    (
        texts(("a.b.x", "1"), ("a.c.y", "2"), ("a.b.z", "3")),
        {"a": {"b": {"x": "1", "z": "3"}, "c": {"y": "2"}}},
    ),
    (texts(("x.y", "1"), ("x.y", "2"), ("x.z", "3")), {"x": {"y": "2", "z": "3"}}),
    # Members met again in a branch of many, at the top and below, and in a branch of a few
    # after one of many.
    (
        texts(*[(f"s.k{i}", str(i)) for i in range(40)], ("s.k1", "again")),
        {"s": {f"k{i}": "again" if i == 1 else str(i) for i in range(40)}},
    ),
    (
        texts(*[(f"v{i}", str(i)) for i in range(20)], ("v0", "again")),
        {f"v{i}": "again" if i == 0 else str(i) for i in range(20)},
    ),
    (
        texts(*[(f"s.k{i}", str(i)) for i in range(40)], ("t.a", "1"), ("t.b", "2"), ("t.a", "3")),
        {"s": {f"k{i}": str(i) for i in range(40)}, "t": {"a": "3", "b": "2"}},
    ),
]


@pytest.mark.parametrize("form", ["streamed", "document"])
@pytest.mark.parametrize(("pairs", "tree"), NESTED_CASES)
def test_nested_output_is_json_dumps_of_the_key_tree(tmp_path, form, pairs, tree):
    # A document's units are written as they are read while they come grouped; a dict keeps
    # a repeated key's first place and its last unit, as the key tree does.
    made = streaming(iter(pairs)) if form == "streamed" else document(dict(pairs))
    target = tmp_path / "out.json"
    export_json_i18n(made, target)
    assert target.read_bytes() == oracle(tree)
    assert [p.name for p in tmp_path.iterdir()] == ["out.json"]


def sections(count):
    return [(f"s{n // 100}.k{n % 100}", Data(f"text {n}")) for n in range(count)]


@pytest.mark.parametrize(
    "pairs",
    [
        # Grouped for more than a batch of units, then a branch reopened or a text extended.
        sections(1500) + texts(("s0.late", "x")),
        sections(1500) + texts(("s14.k99.below", "x")),
        texts(("late.a", "1")) + sections(1200) + texts(("late.b", "2"), ("s3.k1", "again")),
    ],
)
def test_a_document_that_stops_coming_grouped_is_written_from_the_key_tree(tmp_path, pairs):
    target = tmp_path / "out.json"
    target.write_bytes(b"old")
    target.chmod(0o600)
    units = dict(pairs)
    if "s14.k99.below" in units:
        with pytest.raises(ValueError, match=re.escape('unit "s14.k99.below" and unit "s14.k99"')):
            export_json_i18n(document(units), target)
        assert target.read_bytes() == b"old"
    else:
        export_json_i18n(document(units), target)
        assert target.read_bytes() == oracle(key_tree(units.items()))
    # The half-written first try leaves nothing behind, and the file keeps its mode.
    assert [p.name for p in tmp_path.iterdir()] == ["out.json"]
    assert target.stat().st_mode & 0o777 == 0o600


@pytest.mark.parametrize(
    ("pairs", "written_as_read", "spools"),
    [
        (sections(1500), 1, 0),
        # Looked at first: the document goes to the key tree and its units are read once.
        (sections(1500) + texts(("s0.late", "x")), 0, 1),
        (texts(("a", "1"), ("a.b", "2")), 0, 1),
    ],
)
def test_only_a_document_that_comes_grouped_is_written_as_it_is_read(
    tmp_path, monkeypatch, pairs, written_as_read, spools
):
    from pavix.pavixcore import exporters_json_i18n

    calls = {"grouped": 0, "spools": 0}

    def counted(name, made):
        def call(*args, **kwargs):
            calls[name] += 1
            return made(*args, **kwargs)

        return call

    monkeypatch.setattr(
        exporters_json_i18n,
        "write_grouped_items",
        counted("grouped", exporters_json_i18n.write_grouped_items),
    )
    monkeypatch.setattr(exporters_json_i18n, "Spool", counted("spools", exporters_json_i18n.Spool))
    target = tmp_path / "out.json"
    units = dict(pairs)
    if "a.b" in units:
        with pytest.raises(ValueError, match=re.escape('unit "a.b" and unit "a"')):
            export_json_i18n(document(units), target)
        assert not target.exists()
    else:
        export_json_i18n(document(units), target)
        # Either road writes the file json.dumps writes of the key tree.
        assert target.read_bytes() == oracle(key_tree(units.items()))
    assert (calls["grouped"], calls["spools"]) == (written_as_read, spools)


class MovedOnLook:
    """A cancellation that, at its `look`-th look, places `unit` at `path`: a document
    changed while it is written."""

    def __init__(self, look, unit, path):
        self.left, self.unit, self.path = look, unit, path

    def is_set(self):
        self.left -= 1
        if self.left == 0:
            self.unit.extensions = {"json_path": json.dumps(self.path)}
        return False


def test_a_document_changed_while_written_as_it_is_read_goes_to_the_key_tree(tmp_path):
    from pavix._formats.json_i18n.writer import _export_json_i18n

    units = dict(sections(1500))
    moved = MovedOnLook(1500, units["s14.k99"], ["s0", "late"])
    _export_json_i18n(document(units), tmp_path / "out.json", True, True, moved)
    tree = key_tree(units.items())
    del tree["s14"]["k99"]
    tree["s0"]["late"] = "text 1499"
    assert (tmp_path / "out.json").read_bytes() == oracle(tree)
    assert [p.name for p in tmp_path.iterdir()] == ["out.json"]


class InterruptedOnce(dict):
    """Units whose first walk is stopped by Ctrl-C after `after` of them."""

    def __init__(self, pairs, after):
        super().__init__(pairs)
        self.after = after

    def items(self):
        walk, self.after = self.after, None
        for number, pair in enumerate(super().items()):
            if number == walk:
                raise KeyboardInterrupt
            yield pair


def test_ctrl_c_while_a_document_is_looked_at_stops_the_export(tmp_path):
    target = tmp_path / "out.json"
    target.write_bytes(b"old")
    with pytest.raises(KeyboardInterrupt):
        export_json_i18n(document(InterruptedOnce(sections(1500), 700)), target)
    assert target.read_bytes() == b"old"
    assert [p.name for p in tmp_path.iterdir()] == ["out.json"]


class CancelledAfter:
    """A cancellation that is set from its `checks`-th look on."""

    def __init__(self, checks):
        self.left = checks

    def is_set(self):
        self.left -= 1
        return self.left < 0


@pytest.mark.parametrize("checks", [0, 700])
def test_a_cancelled_grouped_write_keeps_the_earlier_file(tmp_path, checks):
    from pavix._formats.json_i18n.writer import _export_json_i18n
    from pavix.io.atomic import AsyncExportCancelled

    target = tmp_path / "out.json"
    target.write_bytes(b"old")
    with pytest.raises(AsyncExportCancelled):
        _export_json_i18n(
            document(dict(sections(1500))), target, True, True, CancelledAfter(checks)
        )
    assert target.read_bytes() == b"old"
    assert [p.name for p in tmp_path.iterdir()] == ["out.json"]


def test_flat_output_keeps_every_unit_in_order(tmp_path):
    pairs = texts(("a.b", "1"), ("a", "2"), ("a.b", "3"), ("", "4"))
    export_json_i18n(streaming(iter(pairs)), tmp_path / "out.json", False)
    # json.dumps cannot repeat a key: the repeated member is written out by hand.
    expected = '{\n  "a.b": "1",\n  "a": "2",\n  "a.b": "3",\n  "": "4"\n}\n'
    assert (tmp_path / "out.json").read_text(encoding="utf-8") == expected


@pytest.mark.parametrize("nested", [True, False])
def test_texts_are_escaped_as_json_dumps_does(tmp_path, nested):
    values = {
        "quote": 'say "hi" \\ there',
        "controls": "\x00\x08\x0c\n\r\t\x1f\x7f/",
        "unicode": "é ☃ 𝄞 \u2028",
        "long": ("abc☃" * 50_000) + "\n",
        "empty-source": "",
        # Every character to escape at every place of a word of eight bytes, among others.
        "offsets": "".join(
            f"{'é' * (k % 3)}{'x' * k}{c}" for k in range(17) for c in '"\\\x01\x1f '
        ),
    }
    export_json_i18n(document({k: Data(v) for k, v in values.items()}), tmp_path / "o", nested)
    assert (tmp_path / "o").read_bytes() == oracle(values)
    assert json.loads((tmp_path / "o").read_bytes()) == values


@pytest.mark.parametrize("nested", [True, False])
@pytest.mark.parametrize(
    ("unit", "locale", "expected"),
    [
        (Data("s", target="legacy"), "de", "legacy"),
        (Data("s", target=""), "de", "s"),
        (Data("s", targets={"de": TargetData("d")}), "de", "d"),
        (Data("s", targets={"de": TargetData("")}), "de", "s"),
        (Data("s", target="legacy", targets={"de": TargetData(None)}), "de", "s"),
        (Data("s", target="legacy", targets={"fr": TargetData("f")}), "de", "legacy"),
        # With no locale the legacy target comes before the only entry.
        (Data("s", target="legacy", targets={"fr": TargetData("f")}), None, "legacy"),
        (Data("s"), None, "s"),
    ],
)
def test_member_value(tmp_path, nested, unit, locale, expected):
    export_json_i18n(document({"k": unit}, target_locale=locale), tmp_path / "o", nested)
    assert json.loads((tmp_path / "o").read_bytes()) == {"k": expected}


@pytest.mark.parametrize("nested", [True, False])
def test_legacy_target_beside_entries_of_several_locales_is_refused(tmp_path, nested):
    # The document names no locale and its unit carries two: it is written one file per
    # locale, where the legacy target speaks for each and differs from both entries.
    unit = Data("s", target="legacy", targets={"fr": TargetData("f"), "it": TargetData("i")})
    with pytest.raises(ValueError, match='unit "k" holds two different translations for "fr"'):
        export_json_i18n(document({"k": unit}), tmp_path / "o", nested)
    assert not (tmp_path / "o").exists()


@pytest.mark.parametrize(
    ("json_path", "tree"),
    [
        ('["x.y", "z"]', {"x.y": {"z": "v"}}),
        ('["a", 1]', {"a": {"b": "v"}}),
        ('{"a": "b"}', {"a": {"b": "v"}}),
        ("", {"a": {"b": "v"}}),
        ('["x", "\\ud83d\\ude00"]', {"x": {"😀": "v"}}),
        ('["ok", "x"]  ', {"ok": {"x": "v"}}),
        (' [ "p" ,\t"q"\n]\r', {"p": {"q": "v"}}),
        ('["é", "a\\"b"]', {"é": {'a"b': "v"}}),
        ('["", "x"]', {"": {"x": "v"}}),
    ],
)
def test_json_path_places_the_unit(tmp_path, json_path, tree):
    unit = Data("v", extensions={"json_path": json_path})
    export_json_i18n(document({"a.b": unit}), tmp_path / "o")
    assert json.loads((tmp_path / "o").read_bytes()) == tree


@pytest.mark.parametrize(
    ("key", "extensions", "error", "message"),
    [
        ("a", {"json_path": "[]"}, ValueError, "paths must contain at least one component"),
        ("a", {"json_path": "[nope"}, json.JSONDecodeError, None),
        ("a", {"json_path": '["a"] x'}, json.JSONDecodeError, None),
        ("a", {"json_path": '["a",]'}, json.JSONDecodeError, None),
        ("a", {"json_path": '["a"'}, json.JSONDecodeError, None),
        ("a", {"json_path": '["a\tb"]'}, json.JSONDecodeError, None),
        ("a", {"json_path": 3}, TypeError, None),
        (".".join(["k"] * 257), {}, ValueError, "JSON path exceeds the 256-level safety limit"),
    ],
)
def test_bad_paths_fail_and_keep_the_earlier_file(tmp_path, key, extensions, error, message):
    target = tmp_path / "out.json"
    target.write_bytes(b"old")
    with pytest.raises(error, match=message):
        export_json_i18n(document({key: Data("v", extensions=extensions)}), target)
    assert target.read_bytes() == b"old"
    export_json_i18n(document({key: Data("v", extensions=extensions)}), target, False)
    assert json.loads(target.read_bytes()) == {key: "v"}  # flat output checks no path


def path_refused(unit):
    unit.extensions = {"json_path": "[nope"}
    return unit


@pytest.mark.parametrize("later", [path_refused, lambda unit: "no unit"])
def test_the_first_faulty_unit_is_refused_whatever_a_later_units_path(tmp_path, later):
    source = tmp_path / "in.json"
    source.write_text(json.dumps({"k": "%s has %d files", "z": "x"}), encoding="utf-8")
    read = import_json_i18n(str(source), progress=False)
    read.data["k"].source = "{PAVIX_P1} only"  # its codes name a token the text lost
    read.data["z"] = later(read.data["z"])
    with pytest.raises(ValueError, match='unit "k", source'):
        export_json_i18n(read, tmp_path / "out.json")


def test_path_of_256_levels_is_accepted(tmp_path):
    key = ".".join(["k"] * 256)
    export_json_i18n(document({key: Data("v")}), tmp_path / "o")
    tree = json.loads((tmp_path / "o").read_bytes())
    for _ in range(256):
        tree = tree["k"]
    assert tree == "v"


def two_locales(target_locale=None, locales=("de", "fr")):
    unit = Data("s", targets={"de": TargetData("d"), "fr": TargetData("f")})
    return document({"a.b": unit}, target_locale=target_locale, target_locales=locales)


@pytest.mark.parametrize("nested", [True, False])
def test_one_file_per_locale_in_a_directory(tmp_path, nested):
    export_json_i18n(two_locales(), tmp_path / "out", nested)
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["de.json", "fr.json"]
    key = {"a": {"b": "X"}} if nested else {"a.b": "X"}
    for locale, text in (("de", "d"), ("fr", "f")):
        written = (tmp_path / "out" / f"{locale}.json").read_bytes()
        assert written == oracle(json.loads(json.dumps(key).replace("X", text)))


@pytest.mark.parametrize(
    ("doc", "expected"),
    [
        (two_locales(target_locale="fr"), {"a": {"b": "f"}}),
        (two_locales(target_locale="it"), {"a": {"b": "s"}}),
        (two_locales(target_locale=""), {"a": {"b": "d"}}),
    ],
)
def test_single_file_cases(tmp_path, doc, expected):
    export_json_i18n(doc, tmp_path / "out")
    assert json.loads((tmp_path / "out").read_bytes()) == expected


@pytest.mark.parametrize("locales", [("fr", "fr"), ("fr",)])
def test_a_locale_only_the_units_carry_gets_its_file_too(tmp_path, locales):
    export_json_i18n(two_locales(locales=locales), tmp_path / "out")
    written = {p.name: json.loads(p.read_bytes()) for p in (tmp_path / "out").iterdir()}
    assert written == {"fr.json": {"a": {"b": "f"}}, "de.json": {"a": {"b": "d"}}}


@pytest.mark.parametrize(
    ("doc", "name", "message"),
    [
        (two_locales(), "out.json", "needs a selected target locale for a single output path"),
        (
            two_locales(locales=("de", "../x")),
            "out",
            "Unsafe target locale for JSON filename: '../x'",
        ),
        (
            two_locales(locales=("de", "DE")),
            "out",
            "Target locales produce colliding JSON filenames",
        ),
        (
            two_locales(locales=tuple(f"l{i}" for i in range(256)) + ("l0",)),
            "out",
            "JSON i18n export supports at most 256 target locales",
        ),
    ],
)
def test_refused_outputs_leave_no_trace(tmp_path, doc, name, message):
    with pytest.raises(ValueError, match=message):
        export_json_i18n(doc, tmp_path / name)
    assert list(tmp_path.iterdir()) == []


def test_256_locales_are_accepted(tmp_path):
    # The units' own de and fr count among the 256.
    locales = ("de", "fr") + tuple(f"l{i}" for i in range(254))
    export_json_i18n(two_locales(locales=locales), tmp_path / "out")
    assert len(list((tmp_path / "out").iterdir())) == 256


class Items:
    def __init__(self, pairs, fail_after):
        self._pairs = iter(pairs)
        self._left = fail_after
        self.closed = 0

    def __iter__(self):
        return self

    def __next__(self):
        if self._left == 0:
            raise RuntimeError("stream broke")
        self._left -= 1
        return next(self._pairs)

    def close(self):
        self.closed += 1


@pytest.mark.parametrize("nested", [True, False])
@pytest.mark.parametrize(
    ("pairs", "fail_after", "error"),
    [
        (texts(("a", "1"), ("b", "2")), 1, RuntimeError),
        ([("a", Data("1")), ("b", "no unit")], 5, TypeError),
        # Refused naming the unit and the output (tests/exporters/test_unencodable_units.py).
        ([("a", Data("1")), ("b", Data("\ud800"))], 5, ValueError),
    ],
)
def test_failure_removes_spool_and_output(tmp_path, monkeypatch, nested, pairs, fail_after, error):
    spools = tmp_path / "tmp"
    spools.mkdir()
    monkeypatch.setenv("TMPDIR", str(spools))
    target = tmp_path / "out.json"
    target.write_bytes(b"old")
    items = Items(pairs, fail_after)
    with pytest.raises(error):
        export_json_i18n(streaming(items), target, nested)
    assert target.read_bytes() == b"old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.json", "tmp"]
    assert list(spools.iterdir()) == []
    assert items.closed >= 1


@pytest.mark.parametrize("nested", [True, False])
def test_written_files_read_back_as_the_units(tmp_path, nested):
    units = {"menu.open": Data("Open"), "menu.close": Data("Close é"), "title": Data("T\n2")}
    export_json_i18n(document(units), tmp_path / "out.json", nested)
    back = import_json_i18n(str(tmp_path / "out.json"), "en", progress=False)
    assert {key: unit.source for key, unit in back.data.items()} == {
        key: unit.source for key, unit in units.items()
    }
    # Writing what was read puts every unit back where it was.
    export_json_i18n(back, tmp_path / "again.json", nested)
    assert (tmp_path / "again.json").read_bytes() == (tmp_path / "out.json").read_bytes()


@pytest.mark.parametrize("nested", [True, False])
def test_cancellation_while_reading_units(tmp_path, nested):
    target = tmp_path / "out.json"
    target.write_bytes(b"old")
    reached, release = threading.Event(), threading.Event()
    drawn_after_cancel = []

    def pairs():
        yield "a", Data("1")
        reached.set()
        release.wait(30)
        for number in range(10_000):
            drawn_after_cancel.append(number)
            yield f"late{number}", Data("2")

    async def run():
        task = asyncio.ensure_future(export_json_i18n_async(streaming(pairs()), target, nested))
        await asyncio.get_running_loop().run_in_executor(None, reached.wait, 30)
        task.cancel()
        await asyncio.sleep(0)
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(run())
    assert target.read_bytes() == b"old"
    assert len(drawn_after_cancel) == 1


def test_async_twin_writes_the_same_file(tmp_path):
    units = {"a.b": Data("1"), "c": Data("2")}
    asyncio.run(export_json_i18n_async(document(units), tmp_path / "a.json"))
    export_json_i18n(document(units), tmp_path / "b.json")
    assert (tmp_path / "a.json").read_bytes() == (tmp_path / "b.json").read_bytes()


@pytest.mark.parametrize(
    ("args", "options"),
    [
        (({"a": 1}, "p"), {}),
        ((document({}), "p", 1), {}),
        ((document({}), "p"), {"resolve_placeholders": 1}),
    ],
)
def test_argument_types(tmp_path, args, options):
    with pytest.raises(TypeError):
        export_json_i18n(*args, **options)
    with pytest.raises(TypeError):
        export_json_i18n_async(*args, **options)


@pytest.mark.parametrize(("resolve", "shown"), [(True, "Hello %s"), (False, "Hello {PAVIX_P1}")])
def test_placeholders_are_resolved_or_literalized(tmp_path, resolve, shown):
    from pavix import placeholders

    unit = placeholders.project_data(Data("Hello %s"))
    export_json_i18n(document({"k": unit}), tmp_path / "o", resolve_placeholders=resolve)
    assert json.loads((tmp_path / "o").read_bytes()) == {"k": shown}


def key_tree(pairs):
    """The nested tree by dict assignment: a later unit at the same path wins and a key keeps
    its first place."""
    root = {}
    for key, unit in pairs:
        *branches, last = key.split(".")
        node = root
        for part in branches:
            if not isinstance(node.get(part), dict):
                node[part] = {}
            node = node[part]
        node[last] = unit.source
    return root


CONFLICTS = texts(
    ("a.b", "1"),
    ("c", "2"),
    ("a.d", "4"),
    ("c", "5"),
    ("f", "6"),
    ("a.d", "7"),
    ("g.h.i", "8"),
    ("g.h.j", "9"),
    ("f", "11"),
)


@pytest.mark.parametrize("memory_budget", [0, 1000, None])
@pytest.mark.parametrize("pairs", [case[0] for case in NESTED_CASES] + [CONFLICTS])
def test_key_tree_moved_to_disk_part_way_gives_the_same_file(
    tmp_path, monkeypatch, memory_budget, pairs
):
    """Units and tree are held in memory up to a budget and then move into the database;
    the file must not depend on where that happens."""
    from functools import partial

    from pavix.pavixcore import exporters_json_i18n

    if memory_budget is not None:
        spool = partial(exporters_json_i18n.Spool, memory_budget=memory_budget)
        monkeypatch.setattr(exporters_json_i18n, "Spool", spool)
    export_json_i18n(streaming(iter(pairs)), tmp_path / "out.json")
    assert (tmp_path / "out.json").read_bytes() == oracle(key_tree(pairs))
    units = [
        (key, Data(unit.source, targets={"de": TargetData(f"d{unit.source}")}))
        for key, unit in pairs
    ]
    for nested in (True, False):
        folder = tmp_path / f"out-{nested}"
        export_json_i18n(
            StreamingStructure(
                source_locale="en",
                target_locale=None,
                target_locales=("de", "fr"),
                items=iter(units),
            ),
            folder,
            nested,
        )
        german = [(key, Data(unit.targets["de"].text)) for key, unit in units]
        # No French entry and no legacy target: every French member is the unit's source.
        for locale, expected in (("de", german), ("fr", pairs)):
            written = (folder / f"{locale}.json").read_bytes()
            if nested:
                assert written == oracle(key_tree(expected))
            else:
                # Flat output keeps every unit, repeated keys included.
                members = json.loads(written, object_pairs_hook=lambda pairs: pairs)
                assert members == [(key, unit.source) for key, unit in expected]


CLASHES = [
    (texts(("a", "x"), ("a.b", "y")), ("a.b", "a")),
    (texts(("a.b", "y"), ("a", "x")), ("a", "a.b")),
    (texts(("a.b.c", "1"), ("a.d", "2"), ("e", "3"), ("a", "4")), ("a", "a.b.c")),
    (texts(("g.h.i", "8"), ("g.h", "9")), ("g.h", "g.h.i")),
    (texts(("a.b", "1"), ("c.d", "2"), ("a.b.e", "3")), ("a.b.e", "a.b")),
    (
        texts(("Could not parse object '%s'", "1"), ("Could not parse object '%s'.", "2")),
        ("Could not parse object '%s'.", "Could not parse object '%s'"),
    ),
]


@pytest.mark.parametrize("memory_budget", [0, None])
@pytest.mark.parametrize(("pairs", "named"), CLASHES)
def test_a_key_path_through_another_units_text_is_refused_naming_both(
    tmp_path, monkeypatch, memory_budget, pairs, named
):
    """A JSON member is a text or an object, never both: keeping one unit would drop the
    other, so nested output refuses and flat output keeps both."""
    from functools import partial

    from pavix.pavixcore import exporters_json_i18n

    if memory_budget is not None:
        spool = partial(exporters_json_i18n.Spool, memory_budget=memory_budget)
        monkeypatch.setattr(exporters_json_i18n, "Spool", spool)
    target = tmp_path / "out.json"
    message = f'both unit "{named[0]}" and unit "{named[1]}"'
    with pytest.raises(ValueError, match=re.escape(message)) as raised:
        export_json_i18n(document(dict(pairs)), target)
    assert "nested=False" in str(raised.value)
    assert not target.exists()
    export_json_i18n(document(dict(pairs)), target, nested=False)
    members = json.loads(target.read_bytes(), object_pairs_hook=lambda pairs: pairs)
    assert members == [(key, unit.source) for key, unit in pairs]
