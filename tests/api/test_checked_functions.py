"""The written functions of the public reading and conversion modules check every argument
through their module's checker (``_checks``), by the function's row, then call the function
doing the work with each argument under its own name."""

import ast
import asyncio
import enum
import importlib
import inspect
import re
import subprocess
import sys
import types
import typing

import pytest

import pavix.importers
import pavix.office
import pavix.parse
import pavix.parse.async_
import pavix.quick_parse
import pavix.quick_parse.async_
import pavix.stream
import pavix.stream.async_
import pavix.tabular
from pavix._operations import PROJECTION_FIELDS, ROW_OPTION_FIELDS, TABULAR_IMPORT
from pavix._public_function import PublicFunction
from pavix._reading.file_rows import RowOptions

MODULES = (
    pavix.parse,
    pavix.parse.async_,
    pavix.stream,
    pavix.stream.async_,
    pavix.quick_parse,
    pavix.quick_parse.async_,
)
# The modules of the import pipeline, the Office facade and the tabular options, whose
# functions check by their rows as well.
PIPELINE_MODULES = tuple(
    importlib.import_module(name)
    for name in (
        "pavix._formats.csv.importing",
        "pavix._formats.docx.importing",
        "pavix._formats.html.importing",
        "pavix._formats.idml.importing",
        "pavix._formats.json_i18n.importing",
        "pavix._formats.pavix.importing",
        "pavix._formats.po.importing",
        "pavix._formats.pptx.importing",
        "pavix._formats.tmx.importing",
        "pavix._formats.xliff.importing",
        "pavix._formats.xlsx.importing",
        "pavix.importers._conversions",
        "pavix.importers._dispatch",
        "pavix._formats._shared.office.backend",
        "pavix._formats._shared.tabular",
    )
)
# The public modules that export the functions of the pipeline modules.
PUBLIC_HOMES = (pavix.importers, pavix.office, pavix.tabular)
# The checker's checks, by their names (``pavix.pavixcore.api.CHECKS``): any value, an
# instance, an instance or None, an int, anything but a text, a path, a member of an
# enumeration, a document, a path or None, a mapping of paths, such a mapping or None, an
# iterable of paths, an instance or an object with an attribute (an Office package's path,
# bytes or stream), that or None.
ANY = "any"
INSTANCE = "instance"
INSTANCE_OR_NONE = "instance_or_none"
INTEGER = "integer"
NOT_TEXT = "not_text"
PATH = "path"
MEMBER = "member"
DOCUMENT = "document"
PATH_OR_NONE = "path_or_none"
PATH_MAPPING = "path_mapping"
PATH_MAPPING_OR_NONE = "path_mapping_or_none"
PATH_LIST = "path_list"
INSTANCE_OR_ATTRIBUTE = "instance_or_attribute"
INSTANCE_OR_ATTRIBUTE_OR_NONE = "instance_or_attribute_or_none"
# The checks that hand a path on as its text: a path-like is accepted where the target
# declares a text.
PATHS = (PATH, PATH_OR_NONE, PATH_MAPPING, PATH_MAPPING_OR_NONE)


def _checked_here(module, name):
    return hasattr(getattr(module, "_checks", None), name)


def _called_as(module, name):
    """The name a refusal of ``module``'s function ``name`` gives when called by that name: its
    public path, in a public module the module's, else that of the public module exporting the
    function itself."""
    if module in MODULES:
        return f"{module.__name__.removeprefix('pavix.')}.{name}"
    function = getattr(module, name)
    [home] = [home for home in PUBLIC_HOMES if getattr(home, name, None) is function]
    return f"{home.__name__.removeprefix('pavix.')}.{name}"


def _functions(modules=MODULES):
    return [
        pytest.param(module, name, id=f"{module.__name__}.{name}")
        for module in modules
        for name in module.__all__
        if _checked_here(module, name)
    ]


def _all_functions():
    return _functions((*MODULES, *PIPELINE_MODULES))


def _called_by_name(function):
    """The module and the name of the function the written ``function`` returns the call of:
    a function it imports itself is looked up in the module it imports it from."""
    [definition] = ast.parse(inspect.getsource(function)).body
    returned = definition.body[-1]
    assert isinstance(returned, ast.Return) and isinstance(returned.value, ast.Call)
    called = returned.value.func
    if isinstance(called, ast.Attribute):
        # A call through what the module holds (a module, the office facade's instance).
        return inspect.unwrap(function).__globals__[called.value.id], called.attr
    name = called.id
    for statement in definition.body:
        if isinstance(statement, ast.ImportFrom) and name in [a.name for a in statement.names]:
            return importlib.import_module(statement.module), name
    return sys.modules[inspect.unwrap(function).__globals__["__name__"]], name


def _accepted(accepted):
    if isinstance(accepted, str):
        module, _, name = accepted.partition(":")
        return getattr(importlib.import_module(module), name)
    return accepted


def _given(code, accepted, default):
    """A value the check accepts and the parameter's default is not."""
    accepted = _accepted(accepted)
    if code in (ANY, NOT_TEXT):
        return object()
    if code == INTEGER:
        return (0 if default is inspect.Parameter.empty else default) + 1
    if code in (PATH, PATH_OR_NONE, INSTANCE_OR_ATTRIBUTE, INSTANCE_OR_ATTRIBUTE_OR_NONE):
        return "given.path"
    if code in (PATH_MAPPING, PATH_MAPPING_OR_NONE):
        return {"de": "given.po"}
    if code == PATH_LIST:
        return ["given.po"]
    if code == MEMBER or (isinstance(accepted, type) and issubclass(accepted, enum.Enum)):
        return next(member for member in accepted if member is not default)
    if accepted is bool:
        return default is not True
    if accepted is str or (isinstance(accepted, tuple) and str in accepted):
        return "given"
    if accepted is dict or not isinstance(accepted, type) or inspect.isabstract(accepted):
        return {"de": "given.po"}
    return accepted()


def _refused(code):
    """A value the check refuses."""
    return {
        INTEGER: "1",
        NOT_TEXT: "text",
        PATH: b"bytes",
        PATH_OR_NONE: b"bytes",
        PATH_MAPPING: {"de": b"bytes"},
        PATH_MAPPING_OR_NONE: {"de": b"bytes"},
        PATH_LIST: ["given.po", b"bytes"],
    }.get(code, object())


def _table_rows(module, name):
    """The parameters the module's checker of ``name`` checks: (name, keyword_only, check,
    expected, accepted)."""
    return getattr(module._checks, name).__rows__


class _Record:
    """What the tabular options' builder made of its keywords, as they were given."""

    def __init__(self, fields):
        self.fields = fields


@pytest.fixture
def target(monkeypatch):
    from pavix._formats._shared import tabular

    def record(**fields):
        return _Record(fields)

    def install(module, name):
        rows = _table_rows(module, name)
        calls = []
        # The tabular choices travel as one record: its builder keeps what it was given.
        for owner in (tabular, module):
            if hasattr(owner, "import_options"):
                monkeypatch.setattr(owner, "import_options", record)

        def recorder(*args, **kwargs):
            calls.append((args, kwargs))
            return "result"

        def named_recorder(*_leading, **kwargs):
            # Called by name, the projection options, the tabular options and the switches of
            # a file's rows each as one record: recorded as the values by parameter, so that
            # each is seen under its own name; a field of the tabular record the function has
            # no parameter of holds its row's default.
            projection = kwargs.pop("projection", None)
            if projection is not None:
                kwargs.update({field: getattr(projection, field) for field in PROJECTION_FIELDS})
            if isinstance(kwargs.get("options"), RowOptions):
                switches = kwargs.pop("options")
                kwargs.update({field: getattr(switches, field) for field in ROW_OPTION_FIELDS})
            if isinstance(kwargs.get("options"), _Record):
                taken = {p_name for p_name, *_ in rows}
                for field, _annotation, default, _check in TABULAR_IMPORT:
                    value = kwargs["options"].fields.pop(field)
                    if field in taken:
                        kwargs[field] = value
                    else:
                        assert value == default, field
                assert kwargs.pop("options").fields == {}
            positional = [p_name for p_name, keyword_only, *_ in rows if not keyword_only]
            args = tuple(kwargs.pop(p_name) for p_name in positional)
            keywords = [p_name for p_name, keyword_only, *_ in rows if keyword_only]
            assert sorted(kwargs) == sorted(keywords)
            return recorder(*args, **{p_name: kwargs[p_name] for p_name in keywords})

        owner, called = _called_by_name(getattr(module, name))
        monkeypatch.setattr(owner, called, named_recorder)
        return rows, calls

    return install


def _received(rows, call):
    """The values the target was called with, by parameter name."""
    args, kwargs = call
    positional = [name for name, keyword_only, *_ in rows if not keyword_only]
    assert len(args) == len(positional)
    assert list(kwargs) == [name for name, keyword_only, *_ in rows if keyword_only]
    return {**dict(zip(positional, args, strict=True)), **kwargs}


def _takes_text(accepted):
    accepted = _accepted(accepted)
    return accepted is str or (isinstance(accepted, tuple) and str in accepted)


def _required(function, rows):
    return {
        name: []
        if code in (NOT_TEXT, PATH_LIST)
        else "in.file"
        if code in (ANY, PATH, INSTANCE_OR_ATTRIBUTE) or _takes_text(accepted)
        else {}
        for name, _keyword_only, code, _expected, accepted in rows
        if inspect.signature(function).parameters[name].default is inspect.Parameter.empty
    }


@pytest.mark.parametrize(("module", "name"), _all_functions())
def test_each_argument_reaches_the_target_under_its_own_name(target, module, name):
    function = getattr(module, name)
    rows, calls = target(module, name)
    parameters = inspect.signature(function).parameters
    assert [row[0] for row in rows] == list(parameters)
    required = _required(function, rows)
    for parameter, _keyword_only, code, _expected, accepted in rows:
        value = _given(code, accepted, parameters[parameter].default)
        assert function(**{**required, parameter: value}) == "result"
        received = _received(rows, calls.pop())
        expected = {
            other: parameters[other].default for other in parameters if other not in required
        }
        assert received == {**expected, **required, parameter: value}, parameter


@pytest.mark.parametrize(("module", "name"), _all_functions())
def test_each_checked_argument_is_refused_naming_it(target, module, name):
    function = getattr(module, name)
    rows, calls = target(module, name)
    required = _required(function, rows)
    for parameter, _keyword_only, code, _expected, _accepted in rows:
        if code == ANY:
            continue
        called_as = re.escape(_called_as(module, name))
        with pytest.raises(TypeError, match=rf"^{called_as}\(\): argument '{parameter}': "):
            function(**{**required, parameter: _refused(code)})
    assert calls == []


@pytest.mark.parametrize(("module", "name"), _all_functions())
def test_only_an_enumeration_takes_a_text_for_its_instance(target, module, name):
    # An enumeration's value names its member; a class of any other check is not called.
    function = getattr(module, name)
    rows, calls = target(module, name)
    required = _required(function, rows)
    for parameter, _keyword_only, code, _expected, accepted in rows:
        if code not in (INSTANCE, INSTANCE_OR_NONE) or isinstance("text", _accepted(accepted)):
            continue
        called_as = re.escape(_called_as(module, name))
        refused = rf"^{called_as}\(\): argument '{parameter}': .* got str$"
        with pytest.raises(TypeError, match=refused):
            function(**{**required, parameter: "text"})
    assert calls == []


@pytest.mark.parametrize(("module", "name"), _functions())
def test_a_written_function_is_what_the_surface_shows(module, name):
    function = getattr(module, name)
    assert (function.__module__, function.__name__, function.__qualname__) == (
        module.__name__,
        name,
        name,
    )
    awaitable = name in ("to_dict", "write_jsonl") and module.__name__.endswith(".async_")
    awaitable = awaitable and not (module is pavix.stream.async_ and name == "to_dict")
    assert inspect.iscoroutinefunction(function) is (
        awaitable or module is pavix.quick_parse.async_
    )


def test_an_enumeration_value_reaches_the_target_as_its_member(target):
    # pavix.stream.tmx is a name of the format's stream form, which checks the call.
    rows, calls = target(importlib.import_module("pavix._formats.tmx.importing"), "stream_tmx")
    pavix.stream.tmx("in.tmx", mode="text", tag_syntax="html")
    received = _received(rows, calls.pop())
    assert received["mode"] is pavix.stream.TmxParseMode.TEXT
    assert isinstance(received["tag_syntax"], enum.Enum) and received["tag_syntax"] == "html"


def test_the_awaitable_functions_are_marked_without_loading_the_event_loop():
    code = "import sys, pavix.parse.async_, pavix.stream.async_; print('asyncio' in sys.modules)"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "False"
    # asyncio's own test, which also reads its marker, knows them once it is loaded.
    assert asyncio.iscoroutinefunction(pavix.parse.async_.to_dict)
    assert asyncio.iscoroutinefunction(pavix.stream.async_.write_jsonl)
    assert not asyncio.iscoroutinefunction(pavix.stream.async_.to_dict)


def _resolved_hints(function):
    """The function's annotations as a type checker reads them: resolved in its module, with
    the names the module imports under ``if TYPE_CHECKING:`` as well."""
    function = inspect.unwrap(function)
    module = sys.modules[function.__module__]
    namespace = dict(function.__globals__)
    for node in ast.parse(inspect.getsource(module)).body:
        if isinstance(node, ast.If) and ast.unparse(node.test) == "TYPE_CHECKING":
            exec(compile(ast.Module(node.body, []), module.__file__, "exec"), namespace)  # noqa: S102
    return typing.get_type_hints(function, globalns=namespace)


def _union_members(hint):
    if isinstance(hint, types.UnionType) or typing.get_origin(hint) is typing.Union:
        return set(typing.get_args(hint))
    return {hint}


def _widens(written, declared):
    """Whether ``written`` takes every value ``declared`` takes: each member of its union, a
    mapping's values too."""
    wide = _union_members(written)
    for member in _union_members(declared):
        origin = typing.get_origin(member)
        if member in wide:
            continue
        if origin is None:
            return False
        key, value = typing.get_args(member)
        if not any(
            typing.get_origin(other) is origin
            and typing.get_args(other)[0] == key
            and _widens(typing.get_args(other)[1], value)
            for other in wide
        ):
            return False
    return True


@pytest.mark.parametrize(("module", "name"), _functions())
def test_a_written_function_declares_the_types_its_target_declares(module, name):
    """What a checker sees of a public function is what its target declares: the same return
    type and, for each parameter the target annotates, the same type, or more where the
    checker accepts more (paths, enumeration values) or where the target says only Any."""
    [(_name, target_module, target_name, *_rest)] = [row for row in module._ROWS if row[0] == name]
    # A reading row leaves its module unnamed: its target is the import pipeline's.
    target = getattr(importlib.import_module(target_module or "pavix.importers"), target_name)
    declared, written = _resolved_hints(target), _resolved_hints(getattr(module, name))
    missing = object()
    assert written.get("return", missing) == declared.get("return", missing)
    for parameter, _keyword_only, code, _expected, _accepted in _table_rows(module, name):
        if parameter not in declared:
            continue
        assert parameter in written, parameter
        if code in (*PATHS, MEMBER):
            assert _widens(written[parameter], declared[parameter]), parameter
        elif declared[parameter] is not typing.Any:
            assert written[parameter] == declared[parameter], parameter


@pytest.mark.parametrize("module", MODULES, ids=lambda module: module.__name__)
def test_every_written_function_checks_through_its_module(module):
    # A name bound to a function of another module (a reading form) is checked there.
    written = [
        name
        for name in module.__all__
        if inspect.isfunction(inspect.unwrap(getattr(module, name)))
        and not isinstance(getattr(module, name), PublicFunction)
        and getattr(module, name).__module__ == module.__name__
    ]
    assert written
    assert [name for name in written if not _checked_here(module, name)] == []
