"""The exporter namespaces and the write facades forward every argument unchanged.

The bodies of the formats every writer calls by name once it has checked its arguments are
replaced by recording doubles, so forwarding is checked for every format; the exporters'
public names in ``pavix.exporters`` too, which no namespace member may call by that name.
"""

import asyncio
import importlib
import inspect
import subprocess
import sys

import pytest
from writing_bodies import SHEET_IMPORT, record_bodies

import pavix.export
import pavix.export.async_
import pavix.exporters
import pavix.parse.write
import pavix.parse.write.async_
import pavix.parse.write.regen
import pavix.tabular
from pavix import _operations
from pavix._formats._shared.office import backend
from pavix.data.structure import BaseStructure, StreamingStructure

DOC = BaseStructure(source_locale="en", target_locale="de", data={})


def _defaults(parameters):
    return {name: default for name, _annotation, default, _check in parameters}


RESOLVE = _defaults(_operations.RESOLVE)
TABULAR = _defaults((*_operations.SHEET_EXPORT, *_operations.RESOLVE))


def _writes():
    """(member, positional arguments given, exporter, positional passed on, keywords passed
    on) of every writer row: the required arguments given, every other at the row's default."""
    writes = []
    for row in _operations.WRITERS:
        given = (DOC, "p") + tuple(
            "s." + row["name"] for *_, d, _ in row["parameters"][2:] if d is REQUIRED
        )
        third = [default for _name, _annotation, default, _check in row["parameters"][2:]]
        passed = given if given[2:] else (DOC, "p", *third)
        writes.append((row["name"], given, row["exporter"], passed, _defaults(row["options"])))
    return writes


REQUIRED = _operations.REQUIRED
WRITES = _writes()
# The member without checks of its own hands every argument by name to its exporter.
TARGETS_GIVEN = ({"de": DOC}, "p")
TARGETS_PASSED = {
    "documents": {"de": DOC},
    "filepath": "p",
    **_defaults(_operations.NAMESPACE_WRITERS[0]["options"]),
}
OFFICE_FORMATS = {row["name"] for row in _operations.WRITERS if row["office"]}
# The name of the third positional parameter of the writers that have one.
THIRD = {
    row["name"]: row["parameters"][2][0] for row in _operations.WRITERS if row["parameters"][2:]
}


def unchecked_call(member, exporter, positional, keywords, *, twin=""):
    """The call a write facade makes of its format's body, as the body recorder notes it:
    every argument by name."""
    names = ("document", "filepath", THIRD.get(member))
    named = dict(zip(names, positional, strict=False))
    return ("write_" + exporter.removeprefix("export_") + twin, (), {**named, **keywords})


@pytest.fixture(autouse=True)
def _in_own_folder(tmp_path, monkeypatch):
    """The calls name relative outputs for the stand-ins to record: should a real body ever
    run in their place, it writes under this test's own folder, never beside the tests."""
    monkeypatch.chdir(tmp_path)


@pytest.fixture
def recorder(monkeypatch):
    calls = []

    def install(name):
        if name.endswith("_async"):

            async def double(*args, **kwargs):
                calls.append((name, args, kwargs))
                await asyncio.sleep(0)
                return "result"

        else:

            def double(*args, **kwargs):
                calls.append((name, args, kwargs))
                return "result"

        monkeypatch.setattr(pavix.exporters, name, double)

    for name in pavix.exporters.__all__:
        if name.startswith(("export_", "regen_")):
            install(name)
    return calls


@pytest.fixture
def unchecked_recorder(monkeypatch):
    """Records the runs of the formats' bodies (tests/writing_bodies.py); the Office
    reinsertion gives "result"."""
    return record_bodies(monkeypatch, lambda _name: "result")


def expected_result(member):
    return "result" if member in OFFICE_FORMATS else None


def test_blocking_write_functions_forward_with_defaults(unchecked_recorder):
    for member, given, exporter, positional, keywords in WRITES:
        unchecked_recorder.clear()
        assert getattr(pavix.parse.write, member)(*given) == expected_result(member)
        assert unchecked_recorder == [unchecked_call(member, exporter, positional, keywords)]


def test_blocking_members_forward_with_defaults(recorder, unchecked_recorder):
    for member, given, exporter, positional, keywords in WRITES:
        unchecked_recorder.clear()
        assert getattr(pavix.exporters.write, member)(*given) == expected_result(member)
        expected = unchecked_call(member, exporter, positional, keywords)
        assert unchecked_recorder == [expected], member
    assert recorder == []
    unchecked_recorder.clear()
    assert pavix.exporters.write.xliff_targets(*TARGETS_GIVEN) is None
    assert unchecked_recorder == [("write_xliff_targets", (), TARGETS_PASSED)]
    assert recorder == []


def test_awaitable_write_functions_forward_with_defaults(unchecked_recorder):
    for member, given, exporter, positional, keywords in WRITES:
        unchecked_recorder.clear()
        awaitable = getattr(pavix.parse.write.async_, member)(*given)
        assert [name for name, *_ in unchecked_recorder] == []  # nothing runs before the await
        assert asyncio.run(awaitable) == expected_result(member)
        expected = unchecked_call(member, exporter, positional, keywords, twin="_async")
        assert unchecked_recorder == [expected], member


def test_awaitable_members_forward_with_defaults(recorder, unchecked_recorder):
    for member, given, exporter, positional, keywords in WRITES:
        unchecked_recorder.clear()
        awaitable = getattr(pavix.exporters.async_, member)(*given)
        assert unchecked_recorder == []  # nothing runs before the await
        assert asyncio.run(awaitable) == expected_result(member)
        expected = unchecked_call(member, exporter, positional, keywords, twin="_async")
        assert unchecked_recorder == [expected], member
    assert recorder == []
    unchecked_recorder.clear()
    awaitable = pavix.exporters.async_.xliff_targets(*TARGETS_GIVEN)
    assert unchecked_recorder == []  # nothing runs before the await
    assert asyncio.run(awaitable) is None
    assert unchecked_recorder == [("write_xliff_targets_async", (), TARGETS_PASSED)]
    assert recorder == []


@pytest.mark.parametrize(
    "call",
    [pavix.parse.write.async_.docx, pavix.exporters.async_.pptx],
    ids=lambda c: c.__qualname__,
)
def test_the_office_write_twins_insist_on_an_export_result(monkeypatch, call):
    monkeypatch.setattr(backend._BACKEND, "reinsert_unchecked", lambda *args, **kwargs: b"")
    with pytest.raises(TypeError, match="^office export returned bytes$"):
        asyncio.run(call(DOC, "p"))


def test_explicit_arguments_travel_under_their_names(recorder, unchecked_recorder):
    pavix.parse.write.xliff(DOC, "p", group_by_resource=True, resolve_placeholders=False)
    pavix.exporters.write.json(DOC, "p", False, resolve_placeholders=False)
    pavix.parse.write.csv(DOC, "p", column_order=("id",), include_status=False)
    assert unchecked_recorder[0][2] == {
        "document": DOC,
        "filepath": "p",
        "group_by_resource": True,
        "resolve_placeholders": False,
    }
    assert unchecked_recorder[1][2] == {
        "document": DOC,
        "filepath": "p",
        "nested": False,
        "resolve_placeholders": False,
    }
    assert recorder == []
    assert unchecked_recorder[2][2] == {
        "document": DOC,
        "filepath": "p",
        **TABULAR,
        "column_order": ("id",),
        "include_status": False,
    }


def test_from_json_members(recorder, unchecked_recorder):
    pavix.exporters.from_json.tmx("in.json", "out.tmx")
    pavix.exporters.from_json.xliff("in.json", "out.xlf", resolve_placeholders=False)
    asyncio.run(pavix.exporters.from_json.xliff_async("in.json", "out.xlf"))
    tmx = {"source_json": "in.json", "target_tmx": "out.tmx"}
    xliff = {"source_json": "in.json", "target_xliff": "out.xlf"}
    assert unchecked_recorder == [
        ("write_tmx_from_json", (), {**tmx, **RESOLVE}),
        ("write_xliff_from_json", (), {**xliff, "resolve_placeholders": False}),
        ("write_xliff_from_json_async", (), {**xliff, **RESOLVE}),
    ]
    assert recorder == []
    assert not hasattr(pavix.exporters.from_json, "tmx_async")


@pytest.mark.parametrize(
    ("call", "arguments", "keywords"),
    [
        (pavix.parse.write.po, ({"a": 1}, "p"), {}),
        (pavix.parse.write.po, (DOC, "p"), {"resolve_placeholders": 1}),
        (pavix.parse.write.csv, (DOC, "p"), {"header_style": 3}),
        (pavix.parse.write.csv, (DOC, "p"), {"column_order": ["a"]}),
        (pavix.parse.write.json, (DOC, "p", 1), {}),
        (pavix.parse.write.docx, (DOC, "p"), {"target_locale": 5}),
        (pavix.exporters.write.xliff, (DOC, "p"), {"group_by_resource": "yes"}),
        (pavix.parse.write.async_.pavix, (DOC, "p"), {"resolve_placeholders": "no"}),
        (pavix.exporters.async_.csv, (DOC, "p"), {"write_header": 0}),
        (pavix.parse.write.regen.tmx_async, (DOC, "a", "b"), {"target_locale": 1}),
    ],
)
def test_wrong_kinds_raise_at_the_call(recorder, unchecked_recorder, call, arguments, keywords):
    with pytest.raises(TypeError):
        call(*arguments, **keywords)
    assert recorder == []
    assert unchecked_recorder == []


@pytest.mark.parametrize(
    ("call", "first", "keywords"),
    [
        (pavix.exporters.write.xliff_targets, [("de", DOC)], {}),
        (pavix.exporters.async_.xliff_targets, {"de": DOC}, {"group_by_resource": 1}),
        (pavix.exporters.from_json.xliff, "in.json", {"resolve_placeholders": 1}),
    ],
)
def test_a_member_without_unchecked_writer_leaves_the_check_to_its_exporter(
    tmp_path, call, first, keywords
):
    # The real exporter refuses at the call, before it reads or writes anything.
    with pytest.raises(TypeError):
        call(first, tmp_path / "out", **keywords)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("call", "arguments"),
    [
        (pavix.parse.write.csv, (DOC, "p", "generic")),  # keyword-only
        (pavix.parse.write.idml, (DOC, "p")),  # source_idml is required
        (pavix.parse.write.regen.docx, (DOC, "a", "b")),
    ],
)
def test_signatures_are_enforced(recorder, call, arguments):
    keywords = {"options": None} if call is pavix.parse.write.regen.docx else {}
    with pytest.raises(TypeError):
        call(*arguments, **keywords)


# Every option of each regeneration at its row's default.
REGEN_DEFAULTS = {row["name"]: _defaults(row["options"]) for row in _operations.REGENERATORS}


# The regenerations made by their format's export, with the original as its source.
REGENERATED_BY_EXPORT = ("html", "idml", "docx", "pptx")


@pytest.mark.parametrize("fmt", [*REGEN_DEFAULTS, "json"])
def test_regeneration_facades_forward_with_defaults(unchecked_recorder, fmt):
    target = "json_i18n" if fmt == "json" else fmt
    result = getattr(pavix.parse.write.regen, fmt)(DOC, "orig", "out")
    assert result == ("result" if fmt in OFFICE_FORMATS else None)
    paths = {"document": DOC, "original_filepath": "orig", "output_path": "out"}
    if target in REGENERATED_BY_EXPORT:
        paths = {"document": DOC, "filepath": "out", f"source_{target}": "orig"}
    defaults = dict(REGEN_DEFAULTS[target])
    if target in ("csv", "xlsx"):
        # The sheet options arrive as the one record the public builder makes of them.
        chosen = {field: defaults.pop(field) for field in SHEET_IMPORT if field in defaults}
        defaults["options"] = pavix.tabular.build_import_options(**chosen)
    if target == "docx":  # the DOCX regeneration takes no options: the reinsertion's default
        defaults["options"] = None
    kind = "write" if target in ("html", "idml") else "regen"
    expected = (f"{kind}_{target}", (), {**paths, **defaults})
    assert unchecked_recorder == [expected]
    unchecked_recorder.clear()
    awaitable = getattr(pavix.parse.write.regen, f"{fmt}_async")(DOC, "orig", "out")
    assert unchecked_recorder == []  # nothing runs before the await
    assert asyncio.run(awaitable) == result
    assert unchecked_recorder == [(f"{kind}_{target}_async", *expected[1:])]


def test_public_names():
    assert pavix.export.po is pavix.parse.write.po
    assert pavix.export.regen is pavix.parse.write.regen
    assert pavix.export.async_.pavix is pavix.parse.write.async_.pavix
    assert pavix.parse.write.__all__[0] == "async_" and "regen" in pavix.parse.write.__all__
    assert len(pavix.parse.write.async_.__all__) == 12
    assert len(pavix.exporters.__all__) == 50
    assert pavix.exporters.__all__ == sorted(pavix.exporters.__all__)
    for name in pavix.exporters.__all__:
        assert hasattr(pavix.exporters, name), name
    assert hasattr(pavix.exporters, "Structure") and "Structure" not in pavix.exporters.__all__
    assert len(pavix.parse.write.regen.__all__) == 22
    assert asyncio.iscoroutinefunction(pavix.exporters.async_.po)
    assert list(inspect.signature(pavix.exporters.write.xliff).parameters) == [
        "document",
        "filepath",
        "group_by_resource",
        "resolve_placeholders",
    ]


def test_write_facades_load_no_exporter():
    script = (
        "import sys, pavix.parse.write, pavix.export, pavix.parse.write.regen\n"
        "from pavix.data.structure import BaseStructure\n"
        "doc = BaseStructure(source_locale='en', target_locale=None, data={})\n"
        "pavix.parse.write.async_.po(doc, 'x').close()\n"
        "try:\n    pavix.parse.write.regen.po({}, 'a', 'b')\nexcept TypeError:\n    pass\n"
        "print([m for m in sys.modules if m.startswith('pavix.exporters')])\n"
    )
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert out.stdout.strip() == "[]", out.stderr


@pytest.mark.parametrize(
    ("stand_in", "error"),
    [
        (None, ModuleNotFoundError),  # not in this build
        ("empty", ImportError),  # present, but without the names it must bind
    ],
)
def test_an_exporter_module_that_cannot_be_imported_fails_the_package_load(
    monkeypatch, fake_module, stand_in, error
):
    monkeypatch.delitem(sys.modules, "pavix.exporters")
    if stand_in is None:
        monkeypatch.setitem(sys.modules, "pavix.exporters.tmx", None)
    else:
        fake_module("pavix.exporters.tmx")
    with pytest.raises(error) as raised:
        importlib.import_module("pavix.exporters")
    assert "pavix.exporters.tmx" in str(raised.value)


def test_interchange_export_through_every_face(tmp_path):
    doc = StreamingStructure(source_locale="en", target_locale=None, items=iter([]))
    pavix.export.pavix(doc, tmp_path / "a.pavix")
    doc = StreamingStructure(source_locale="en", target_locale=None, items=iter([]))
    asyncio.run(pavix.export.async_.pavix(doc, tmp_path / "b.pavix"))
    doc = BaseStructure(source_locale="en", target_locale=None, data={})
    pavix.exporters.write.pavix(doc, tmp_path / "c.pavix")
    doc.export.pavix(tmp_path / "d.pavix")
    contents = {p.read_bytes() for p in tmp_path.iterdir()}
    assert len(contents) == 1 and next(iter(contents)).startswith(b"@pavix 1\n")


def async_exporters():
    """Every asynchronous exporter: the module functions and the namespace members."""
    named = [
        (name, getattr(pavix.exporters, name))
        for name in pavix.exporters.__all__
        if name.startswith("export_") and name.endswith("_async")
    ]
    named += [
        (f"async_.{name}", getattr(pavix.exporters.async_, name))
        for name in sorted(vars(pavix.exporters.async_))
        if not name.startswith("_")
    ]
    named.append(("from_json.xliff_async", pavix.exporters.from_json.xliff_async))
    return named


@pytest.mark.parametrize(
    ("name", "exporter"), async_exporters(), ids=[name for name, _ in async_exporters()]
)
def test_async_exporters_are_coroutine_functions_checking_at_the_call(name, exporter):
    assert inspect.iscoroutinefunction(exporter), name
    assert asyncio.iscoroutinefunction(exporter), name
    parameters = list(inspect.signature(exporter).parameters)
    first = parameters[0]
    if name in ("export_docx_async", "export_pptx_async"):
        return  # the office backend checks its arguments on its worker
    # A wrong first argument fails at the call, before anything is awaited.
    with pytest.raises(TypeError):
        exporter(**{first: 3.5}, **{p: "x.out" for p in parameters[1:2]})
