"""The export and regeneration dispatchers, with the writers replaced by recording stand-ins."""

import pytest

from pavix.data.structure import (
    BaseStructure,
    Data,
    ExportProxy,
    RegenProxy,
    StreamingStructure,
)


class Recorder:
    """A module stand-in whose every function records its call and returns a fixed value."""

    def __init__(self, result=None):
        self.calls = []
        self.result = result

    def __getattr__(self, name):
        def record(*args, **kwargs):
            self.calls.append((name, args, kwargs))
            return self.result

        return record


@pytest.fixture
def writers(monkeypatch):
    import sys

    write, regen, native = Recorder(), Recorder("office-result"), Recorder()
    monkeypatch.setitem(sys.modules, "pavix.parse.write", write)
    monkeypatch.setitem(sys.modules, "pavix.parse.write.regen", regen)
    monkeypatch.setitem(sys.modules, "pavix.parsers.interchange", native)
    return write, regen, native


def document():
    return BaseStructure("en", "fr", {"u": Data("x")})


def test_export_forwards_every_argument(writers):
    write, _, _ = writers
    doc = document()
    assert doc.export.po("out.po") is None
    doc.export.csv("out.csv", include_id=False, column_order=("source",))
    doc.export.json_i18n("out.json", False)
    doc.export.html("out.html")
    doc.export.idml("out.idml", "in.idml", resolve_placeholders=False)
    assert write.calls == [
        ("po", (doc, "out.po"), {"resolve_placeholders": True}),
        ("csv", (doc, "out.csv"), {
            "header_style": "generic", "write_header": True, "source_column_name": "",
            "target_column_name": "", "include_id": False, "include_status": True,
            "include_comment": True, "include_target": True, "column_order": ("source",),
            "resolve_placeholders": True}),
        ("json_i18n", (doc, "out.json", False), {"resolve_placeholders": True}),
        ("html", (doc, "out.html", None), {"resolve_placeholders": True}),
        ("idml", (doc, "out.idml", "in.idml"), {"resolve_placeholders": False}),
    ]


def test_tmx_tries_the_native_writer_first(writers):
    write, _, native = writers
    doc = document()
    native.result = 1
    assert doc.export.tmx("a.tmx") is None
    assert native.calls == [("try_native_base_export", (doc, "a.tmx", "tmx"), {})]
    assert write.calls == []


@pytest.mark.parametrize(
    ("call", "native_calls", "writer_call"),
    [
        # Declined by the native side: the ordinary writer runs.
        (lambda d: d.export.tmx("a.tmx"), ["try_native_base_export"],
         ("tmx", {"resolve_placeholders": True})),
        # Unresolved placeholders never go native.
        (lambda d: d.export.tmx("a.tmx", resolve_placeholders=False), [],
         ("tmx", {"resolve_placeholders": False})),
        (lambda d: d.export.xliff("a.xlf", group_by_resource=True), ["try_native_base_export"],
         ("xliff", {"group_by_resource": True, "resolve_placeholders": True})),
    ],
)
def test_tmx_and_xliff_fall_back_to_the_ordinary_writer(writers, call, native_calls, writer_call):
    write, _, native = writers
    doc = document()
    assert call(doc) is None
    assert [name for name, _, _ in native.calls] == native_calls
    name, args, kwargs = write.calls[0]
    assert (name, kwargs) == writer_call and args[0] is doc


def test_streaming_documents_use_the_interchange_attempt(writers):
    write, _, native = writers
    doc = StreamingStructure("en", None, iter(()))
    doc.export.xliff("a.xlf")
    assert native.calls[0][0] == "try_native_interchange_export"
    assert write.calls[0][0] == "xliff"


def test_regen_forwards_and_returns_the_result(writers):
    _, regen, _ = writers
    doc = document()
    assert doc.regen.docx("in.docx", "out.docx", target_locale="fr") == "office-result"
    doc.regen.json("in.json", "out.json", indent=4)
    doc.regen.xlsx("in.xlsx", "out.xlsx", sheet_index=2)
    assert regen.calls[0] == ("docx", (doc, "in.docx", "out.docx"),
                              {"target_locale": "fr", "resolve_placeholders": True})
    assert regen.calls[1] == ("json", (doc, "in.json", "out.json"),
                              {"target_locale": None, "indent": 4, "resolve_placeholders": True})
    assert regen.calls[2][2]["sheet_index"] == 2 and regen.calls[2][2]["header_mode"] == "auto"


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda d: d.export.po("a.po", resolve_placeholders=1), "bool object expected; got int"),
        (lambda d: d.export.csv("a.csv", column_order=["a"]), "tuple object expected; got list"),
        (lambda d: d.export.xlsx("a.xlsx", header_style=None), "str object expected; got None"),
        (lambda d: d.regen.json("a", "b", indent="2"), "int object expected; got str"),
        (lambda d: d.regen.po("a", "b", target_locale=1), "str or None object expected; got int"),
        (lambda d: d.regen.csv("a", "b", target_columns=[]),
         "dict or None object expected; got list"),
        (lambda d: d.export.idml("a.idml"),
         "missing 1 required positional argument: 'source_idml'"),
    ],
)
def test_bad_arguments_fail_before_anything_is_written(writers, call, message):
    write, regen, native = writers
    with pytest.raises(TypeError, match=message):
        call(document())
    assert write.calls == regen.calls == native.calls == []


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
