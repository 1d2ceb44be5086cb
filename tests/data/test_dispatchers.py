"""The export and regeneration dispatchers, with the formats' bodies they call replaced by
recording stand-ins (tests/writing_bodies.py).

Every Office stand-in answers with a value of its own, so a method that forwards to the
wrong writer, or drops the writer's answer, fails the forwarding table.
"""

import inspect
import re

import pytest
from writing_bodies import SHEET_IMPORT, record_bodies

import pavix.tabular
from pavix._reading import native_gateway
from pavix.data.structure import (
    BaseStructure,
    Data,
    ExportProxy,
    RegenProxy,
    StreamingStructure,
)


class Answer:
    """What the stand-in writer called ``name`` returns."""

    def __init__(self, module, name):
        self.module, self.name = module, name

    def __eq__(self, other):
        return type(other) is Answer and (other.module, other.name) == (self.module, self.name)

    def __repr__(self):
        return f"Answer({self.module}.{self.name})"


class Recorder:
    """A module stand-in: every function records its call and answers with its own value."""

    def __init__(self, module):
        self.module = module
        self.calls = []
        self.answers = {}

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)

        def record(*args, **kwargs):
            self.calls.append((name, args, kwargs))
            return self.answers.get(name, Answer(self.module, name))

        return record


class Options:
    """Stands in for the office export options class."""


class Writers:
    """The runs of the formats' bodies: the calls of one kind (``write_`` or ``regen_``),
    each as (name, arguments by name); an Office one answers with a value of its own."""

    module = "office"

    def __init__(self, monkeypatch):
        self.calls = record_bodies(monkeypatch, lambda name: Answer(self.module, name))

    def of(self, kind):
        return [(name, kwargs) for name, args, kwargs in self.calls if name.startswith(kind)]


# The native writer's roads for an eager and a streamed document, their arguments checked.
NATIVE_BASE = "_base_export_checked_by_caller"
NATIVE_STREAM = "_interchange_export_checked_by_caller"


@pytest.fixture(autouse=True)
def _in_own_folder(tmp_path, monkeypatch):
    """The calls name relative outputs for the stand-ins to record: should a real body ever
    run in their place, it writes under this test's own folder, never beside the tests."""
    monkeypatch.chdir(tmp_path)


@pytest.fixture
def writers(monkeypatch):
    unchecked = Writers(monkeypatch)
    # The native writer's roads a document's TMX and XLIFF exports offer the document to.
    native = Recorder("pavix._reading.native_gateway")
    native.answers = {NATIVE_BASE: None, NATIVE_STREAM: None}
    for road in (NATIVE_BASE, NATIVE_STREAM):
        monkeypatch.setattr(native_gateway, road, getattr(native, road))
    # On the module itself: a stand-in module would be what pavix.office, loaded later,
    # imports its options from.
    from pavix.office import options

    monkeypatch.setattr(options, "OfficeExportOptions", Options)
    return unchecked, native


# The body a method's call ends in, where its name is not the method's.
WRITER_OF = {"json": "json_i18n"}
# The regenerations made by their format's export, with the original as its source.
REGENERATED_BY_EXPORT = {"html", "idml"}


def document():
    return BaseStructure("en", "fr", {"u": Data("x")})


OPTIONS = Options()
CSV_EXPORT_DEFAULTS = {
    "header_style": "generic",
    "write_header": True,
    "source_column_name": "",
    "target_column_name": "",
    "include_id": True,
    "include_status": True,
    "include_comment": True,
    "include_target": True,
    "column_order": (),
    "resolve_placeholders": True,
}
CSV_REGEN_DEFAULTS = {
    "target_locale": None,
    "source_locale": "",
    "header_mode": "auto",
    "include_header_as_data": False,
    "source_column": "auto",
    "target_column": "auto",
    "target_columns": None,
    "id_column": "auto",
    "status_column": "auto",
    "comment_column": "auto",
    "preserve_extra_columns": True,
    "strict_language_headers": True,
    "resolve_placeholders": True,
}
XLSX_REGEN_DEFAULTS = {
    **{name: CSV_REGEN_DEFAULTS[name] for name in list(CSV_REGEN_DEFAULTS)[:10]},
    "sheet_name": "",
    "sheet_index": 0,
    "preserve_extra_columns": True,
    "strict_language_headers": True,
    "resolve_placeholders": True,
}
RESOLVE = {"resolve_placeholders": True}
LOCALISED = {"target_locale": None, "resolve_placeholders": True}

# (proxy, method, call arguments, keyword arguments, what the writer gets after the
# document: positional arguments, keyword arguments). Every one of the 23 methods.
FORWARDING = [
    ("export", "csv", ("o.csv",), {}, ("o.csv",), CSV_EXPORT_DEFAULTS),
    (
        "export",
        "csv",
        ("o.csv",),
        {"include_id": False, "column_order": ("source",)},
        ("o.csv",),
        {**CSV_EXPORT_DEFAULTS, "include_id": False, "column_order": ("source",)},
    ),
    (
        "export",
        "xlsx",
        ("o.xlsx",),
        {"header_style": "locale", "resolve_placeholders": False},
        ("o.xlsx",),
        {**CSV_EXPORT_DEFAULTS, "header_style": "locale", "resolve_placeholders": False},
    ),
    (
        "export",
        "docx",
        ("o.docx",),
        {},
        ("o.docx", None),
        {"target_locale": None, "options": None, "resolve_placeholders": True},
    ),
    (
        "export",
        "docx",
        ("o.docx", "in.docx"),
        {"target_locale": "de", "options": OPTIONS},
        ("o.docx", "in.docx"),
        {"target_locale": "de", "options": OPTIONS, "resolve_placeholders": True},
    ),
    (
        "export",
        "pptx",
        ("o.pptx", "in.pptx"),
        {"options": OPTIONS},
        ("o.pptx", "in.pptx"),
        {"target_locale": None, "options": OPTIONS, "resolve_placeholders": True},
    ),
    ("export", "html", ("o.html",), {}, ("o.html", None), RESOLVE),
    (
        "export",
        "idml",
        ("o.idml", "in.idml"),
        {"resolve_placeholders": False},
        ("o.idml", "in.idml"),
        {"resolve_placeholders": False},
    ),
    ("export", "json", ("o.json",), {}, ("o.json", True), RESOLVE),
    ("export", "json_i18n", ("o.json", False), {}, ("o.json", False), RESOLVE),
    ("export", "pavix", ("o.pavix",), {}, ("o.pavix",), RESOLVE),
    ("export", "po", ("o.po",), {}, ("o.po",), RESOLVE),
    ("export", "tmx", ("o.tmx",), {}, ("o.tmx",), RESOLVE),
    (
        "export",
        "xliff",
        ("o.xlf",),
        {"group_by_resource": True},
        ("o.xlf",),
        {"group_by_resource": True, "resolve_placeholders": True},
    ),
    ("regen", "csv", ("in.csv", "o.csv"), {}, ("in.csv", "o.csv"), CSV_REGEN_DEFAULTS),
    (
        "regen",
        "xlsx",
        ("in.xlsx", "o.xlsx"),
        {"sheet_index": 2},
        ("in.xlsx", "o.xlsx"),
        {**XLSX_REGEN_DEFAULTS, "sheet_index": 2},
    ),
    (
        "regen",
        "xliff",
        ("in.xlf", "o.xlf"),
        {"target_locale": "fr"},
        ("in.xlf", "o.xlf"),
        {"target_locale": "fr", "resolve_placeholders": True},
    ),
    ("regen", "tmx", ("in.tmx", "o.tmx"), {}, ("in.tmx", "o.tmx"), LOCALISED),
    (
        "regen",
        "po",
        ("in.po", "o.po"),
        {"resolve_placeholders": False},
        ("in.po", "o.po"),
        {"target_locale": None, "resolve_placeholders": False},
    ),
    (
        "regen",
        "json",
        ("in.json", "o.json"),
        {"indent": 4},
        ("in.json", "o.json"),
        {"target_locale": None, "indent": 4, "resolve_placeholders": True},
    ),
    (
        "regen",
        "json_i18n",
        ("in.json", "o.json"),
        {},
        ("in.json", "o.json"),
        {"target_locale": None, "indent": 2, "resolve_placeholders": True},
    ),
    ("regen", "html", ("in.html", "o.html"), {}, ("in.html", "o.html"), RESOLVE),
    ("regen", "idml", ("in.idml", "o.idml"), {}, ("in.idml", "o.idml"), RESOLVE),
    (
        "regen",
        "docx",
        ("in.docx", "o.docx"),
        {"target_locale": "fr"},
        ("in.docx", "o.docx"),
        {"target_locale": "fr", "resolve_placeholders": True},
    ),
    (
        "regen",
        "pptx",
        ("in.pptx", "o.pptx"),
        {"options": OPTIONS},
        ("in.pptx", "o.pptx"),
        {"target_locale": None, "options": OPTIONS, "resolve_placeholders": True},
    ),
]
# The methods but the Office ones answer nothing, whatever the body returns.
OFFICE_EXPORTS = {"docx", "pptx"}
ANSWERS_NOTHING = {(proxy, method) for proxy, method, *_ in FORWARDING} - {
    (proxy, name) for proxy in ("export", "regen") for name in OFFICE_EXPORTS
}


def body_call(proxy, method, positional, passed_kwargs):
    """The run of the body a method ends in: (name, arguments by name after the document)."""
    target = WRITER_OF.get(method, method)
    kind = "write_" if proxy == "export" else "regen_"
    kwargs = {**positional, **passed_kwargs}
    if proxy == "regen" and target in REGENERATED_BY_EXPORT:
        kind = "write_"
        kwargs = _renamed_paths(kwargs, target)
    elif proxy == "regen" and target in OFFICE_EXPORTS:
        kwargs = {"options": None, **_renamed_paths(kwargs, target)}
        kwargs = {name: kwargs[name] for name in ORDER_OF_OFFICE if name in kwargs}
    elif proxy == "regen" and target in ("csv", "xlsx"):
        chosen = {name: kwargs.pop(name) for name in SHEET_IMPORT if name in kwargs}
        resolve = kwargs.pop("resolve_placeholders")
        kwargs["options"] = pavix.tabular.build_import_options(**chosen)
        kwargs["resolve_placeholders"] = resolve
    return kind + target, kwargs


def _renamed_paths(kwargs, target):
    names = {"output_path": "filepath", "original_filepath": f"source_{target}"}
    renamed = {names.get(name, name): value for name, value in kwargs.items()}
    return {"filepath": renamed.pop("filepath"), **renamed}


ORDER_OF_OFFICE = (
    "filepath",
    "source_docx",
    "source_pptx",
    "target_locale",
    "options",
    "resolve_placeholders",
)


@pytest.mark.parametrize(
    ("proxy", "method", "args", "kwargs", "passed_args", "passed_kwargs"),
    FORWARDING,
    ids=[f"{row[0]}.{row[1]}-{i}" for i, row in enumerate(FORWARDING)],
)
def test_each_method_forwards_to_its_writer(
    writers, proxy, method, args, kwargs, passed_args, passed_kwargs
):
    unchecked, _ = writers
    doc = document()
    bound = getattr(getattr(doc, proxy), method)
    result = bound(*args, **kwargs)
    positional = dict(zip(inspect.signature(bound).parameters, passed_args, strict=False))
    writer, passed = body_call(proxy, method, positional, passed_kwargs)
    assert unchecked.calls == [(writer, (), {"document": doc, **passed})]
    # Every argument by name, in the declared order.
    assert list(unchecked.calls[0][2]) == ["document", *passed]
    expected = None if (proxy, method) in ANSWERS_NOTHING else Answer(unchecked.module, writer)
    assert result == expected


def test_every_method_is_in_the_forwarding_table():
    for proxy_cls, proxy in ((ExportProxy, "export"), (RegenProxy, "regen")):
        public = {name for name in vars(proxy_cls) if not name.startswith("_")}
        assert public == {row[1] for row in FORWARDING if row[0] == proxy}


# A wrong value for every checked parameter, with the type the message names.
WRONG = {
    "bool": (1, "bool object expected; got int"),
    "str": (None, "str object expected; got None"),
    "str or None": (1, "str or None object expected; got int"),
    "tuple": (["a"], "tuple object expected; got list"),
    "mapping or None": ([], "collections.abc.Mapping or None object expected; got list"),
    "int": ("2", "int object expected; got str"),
    "options": ({}, "pavix.office.options.OfficeExportOptions or None object expected; got dict"),
}
PARAMETER_KINDS = {
    **dict.fromkeys(
        [
            "nested",
            "group_by_resource",
            "resolve_placeholders",
            "write_header",
            "include_id",
            "include_status",
            "include_comment",
            "include_target",
            "include_header_as_data",
            "preserve_extra_columns",
            "strict_language_headers",
        ],
        "bool",
    ),
    **dict.fromkeys(
        [
            "header_style",
            "source_column_name",
            "target_column_name",
            "source_locale",
            "header_mode",
            "source_column",
            "target_column",
            "id_column",
            "status_column",
            "comment_column",
            "sheet_name",
        ],
        "str",
    ),
    "target_locale": "str or None",
    "column_order": "tuple",
    "target_columns": "mapping or None",
    "indent": "int",
    "sheet_index": "int",
    "options": "options",
}
PATHS = {
    "filepath",
    "source_docx",
    "source_pptx",
    "source_html",
    "source_idml",
    "original_filepath",
    "output_path",
}


def checked_parameters():
    cases = []
    for proxy_cls, proxy in ((ExportProxy, "export"), (RegenProxy, "regen")):
        for method in vars(proxy_cls):
            if method.startswith("_"):
                continue
            # Read from the class, a method shows its function's signature, "self" first.
            function = getattr(proxy_cls, method)
            for parameter in list(inspect.signature(function).parameters)[1:]:
                if parameter not in PATHS:
                    cases.append((proxy, method, parameter))
    return cases


@pytest.mark.parametrize(("proxy", "method", "parameter"), checked_parameters())
def test_every_parameter_is_checked_before_anything_is_written(writers, proxy, method, parameter):
    value, message = WRONG[PARAMETER_KINDS[parameter]]
    function = getattr(getattr(document(), proxy), method)
    names = list(inspect.signature(function).parameters)
    _, _, args, _, _, _ = next(row for row in FORWARDING if row[:2] == (proxy, method))
    paths = [arg for name, arg in zip(names, args, strict=False) if name in PATHS]
    # The refusal names the method as the caller reaches it and the argument before the
    # check's own message.
    named = re.escape(f"document.{proxy}.{method}(): argument '{parameter}': ")
    with pytest.raises(TypeError, match=f"^{named}{message}$"):
        function(*paths, **{parameter: value})
    assert [writers[0].calls, writers[1].calls] == [[], []]


def test_missing_required_source_fails_before_anything_is_written(writers):
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'source_idml'"):
        document().export.idml("a.idml")
    assert [writers[0].calls, writers[1].calls] == [[], []]


@pytest.mark.parametrize(
    ("document_kind", "attempt"),
    [("base", NATIVE_BASE), ("streaming", NATIVE_STREAM)],
)
@pytest.mark.parametrize("output_format", ["tmx", "xliff"])
def test_interchange_export_tries_the_native_writer_first(
    writers, document_kind, attempt, output_format
):
    unchecked, native = writers
    native.answers = {attempt: 3}  # the number of units the native writer wrote
    doc = document() if document_kind == "base" else StreamingStructure("en", None, iter(()))
    assert getattr(doc.export, output_format)("a.out") is None
    assert native.calls == [(attempt, (doc, "a.out", output_format), {})]
    assert unchecked.calls == []


@pytest.mark.parametrize(
    ("call", "native_calls", "writer_call"),
    [
        # Declined by the native side: the ordinary writer runs.
        (
            lambda d: d.export.tmx("a.tmx"),
            [NATIVE_BASE],
            ("write_tmx", {"filepath": "a.tmx", "resolve_placeholders": True}),
        ),
        # Unresolved placeholders never go native.
        (
            lambda d: d.export.tmx("a.tmx", resolve_placeholders=False),
            [],
            ("write_tmx", {"filepath": "a.tmx", "resolve_placeholders": False}),
        ),
        (
            lambda d: d.export.xliff("a.xlf", resolve_placeholders=False),
            [],
            (
                "write_xliff",
                {"filepath": "a.xlf", "group_by_resource": False, "resolve_placeholders": False},
            ),
        ),
        # Grouping by resource is the ordinary writer's: the native one groups nothing.
        (
            lambda d: d.export.xliff("a.xlf", group_by_resource=True),
            [],
            (
                "write_xliff",
                {"filepath": "a.xlf", "group_by_resource": True, "resolve_placeholders": True},
            ),
        ),
    ],
)
def test_tmx_and_xliff_fall_back_to_the_ordinary_writer(writers, call, native_calls, writer_call):
    unchecked, native = writers
    doc = document()
    assert call(doc) is None
    assert [name for name, _, _ in native.calls] == native_calls
    [(name, kwargs)] = unchecked.of("write_")
    assert (name, kwargs) == (writer_call[0], {"document": doc, **writer_call[1]})


def test_dispatchers_bind_the_document_not_a_copy():
    doc = document()
    first, second = doc.export, doc.export
    assert first is not second
    assert first._document is doc and second._document is doc
    assert isinstance(doc.regen, RegenProxy)
    with pytest.raises(TypeError, match="union\\[pavix.data.structure.BaseStructure"):
        ExportProxy(Data("x"))
    with pytest.raises(AttributeError):
        doc.export = None


@pytest.mark.parametrize("proxy", [ExportProxy, RegenProxy])
def test_dispatchers_are_final(proxy):
    # A derived class with its own __init__ would otherwise skip the document check.
    with pytest.raises(TypeError, match=f"^{proxy.__name__} is final and cannot be subclassed$"):
        type("Derived", (proxy,), {"__init__": lambda self, document: None})
