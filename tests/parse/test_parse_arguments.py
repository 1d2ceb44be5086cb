"""Argument checks of the public parse functions and the reading of real catalogues."""

from pathlib import Path

import pytest
from _public_tables import detection_double

import pavix.importers
from pavix import parse
from pavix._formats.po import importing as po_importing
from pavix.parse import async_ as parse_async
from pavix.types import TagSyntax


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: parse.po(b"a.po"), "po(): argument 'filepath': str or os.PathLike object"),
        (lambda: parse.po("a.po", progress=1), "bool object expected; got int"),
        (lambda: parse.po("a.po", mode=3), "union[pavix.parsers.po.extraction.PoImportMode, str]"),
        (lambda: parse.tmx("a.tmx", mode=1), "pavix.parsers.tmx.models.TmxParseMode object"),
        (lambda: parse.file("a.po", tag_syntax=None), "pavix.types.content.TagSyntax object"),
        (lambda: parse.file("a.po", unsupported_tags=0), "UnsupportedTagPolicy object"),
        (lambda: parse.file("a.po", runtime_placeholders=0), "bool object expected; got int"),
        (lambda: parse.csv("a.csv", target_locale=1), "str or None object expected; got int"),
        (
            lambda: parse.csv("a.csv", target_columns=[]),
            "collections.abc.Mapping or None object expected; got list",
        ),
        (lambda: parse.xlsx("a.xlsx", sheet_index=True), "int object expected; got bool"),
        (lambda: parse.xlsx("a.xlsx", sheet_name=None), "str object expected; got None"),
        (lambda: parse.tmx_parallel("a.tmx", options={}), "TmxParallelOptions or None object"),
        (lambda: parse.po_targets("a.po", ["de.po"]), "collections.abc.Mapping object"),
        (
            lambda: parse.po("a.po", "", None, "gettext"),
            "po() takes from 1 to 3 positional arguments but 4 were given",
        ),
        (lambda: parse.po("a.po", colour=1), "po() got an unexpected keyword argument 'colour'"),
        (lambda: parse.po("a.po", filepath="b"), "po() got multiple values for argument"),
        (lambda: parse.po(), "po() missing 1 required positional argument: 'filepath'"),
        (lambda: parse.files("a.po"), "filepaths must be a sequence of paths, not a single path"),
        (
            lambda: parse.to_dict("a.po", strings=1),
            "interchange_types.StringMode, str]",
        ),
        (lambda: parse.to_dict("a.po", domain=None), "str object expected; got None"),
        (lambda: parse_async.po(3), "po(): argument 'filepath': str or os.PathLike object"),
        (lambda: parse_async.tmx("a.tmx", mode=2), "TmxParseMode object expected"),
        (lambda: parse_async.to_dict("a.po", runtime_placeholders=1), "bool object expected"),
    ],
)
def test_wrong_types_fail_before_the_pipeline_is_reached(monkeypatch, call, message):
    def unreachable(*args, **kwargs):
        raise AssertionError("the pipeline was reached")

    for name in dir(pavix.importers):
        if name.startswith(("import_", "stream_")):
            monkeypatch.setattr(pavix.importers, name, unreachable)
    with pytest.raises(TypeError) as caught:
        call()
    assert message in str(caught.value)


@pytest.mark.parametrize(
    ("call", "argument"),
    [
        (lambda: parse.po("a.po", progress=1), "progress"),
        (lambda: parse.csv("a.csv", target_locale=1), "target_locale"),
        (lambda: parse.xlsx("a.xlsx", sheet_index=True), "sheet_index"),
        (lambda: parse.tmx("a.tmx", mode=1), "mode"),
        (lambda: parse.files("a.po"), "filepaths"),
    ],
)
def test_a_refused_argument_is_named_with_its_function(call, argument):
    with pytest.raises(TypeError) as caught:
        call()
    function = str(caught.value).split("(")[0]
    assert str(caught.value).startswith(f"{function}(): argument '{argument}': ")


def test_an_unknown_value_of_an_enumeration_is_refused_naming_the_argument():
    with pytest.raises(
        ValueError, match=r"^parse\.tmx\(\): argument 'mode': 'fast' is not a valid"
    ):
        parse.tmx("a.tmx", mode="fast")


def test_paths_and_enumeration_values_are_forwarded_as_text_and_members(record):
    # PO is read by the reading function itself, called by name with the options as a record.
    po = record(po_importing, "_import_po_with")
    tmx = record(pavix.importers, "import_tmx")
    parse.po(Path("a.po"), tag_syntax="html", unsupported_tags="drop", progress=False)
    parse.tmx(Path("a.tmx"), mode="text")
    ((args, kwargs),) = po.calls
    assert kwargs["filepath"] == "a.po" and type(kwargs["filepath"]) is str
    assert kwargs["projection"].tag_syntax is TagSyntax.HTML
    assert kwargs["projection"].unsupported_tags is pavix.types.UnsupportedTagPolicy.DROP
    assert tmx.calls[0][0] == ("a.tmx", None, None, None, parse.TmxParseMode.TEXT)


def test_accepted_values_pass_the_checks(record):
    record(pavix.importers, "import_po")
    record(pavix.importers, "import_tmx")
    parse.po("a.po", mode="gettext", tag_syntax=TagSyntax.HTML, progress=False)
    parse.tmx("a.tmx", mode=parse.TmxParseMode.TEXT, domain=None)


def test_files_reads_each_path_in_order_as_text(record):
    recorder = record(pavix.importers, "import_file")
    recorder.result = None
    assert parse.files(iter([Path("b.po"), "a.po"]), include_tags=True) == [None, None]
    assert [args for args, _ in recorder.calls] == [("b.po",), ("a.po",)]
    assert all(kwargs["include_tags"] is True for _, kwargs in recorder.calls)


def test_files_of_an_empty_list_reads_nothing(record):
    recorder = record(pavix.importers, "import_file")
    assert parse.files([]) == []
    assert recorder.calls == []


def test_files_stops_at_the_first_failure(fake_module, tmp_path, corpus):
    detection_double(fake_module)
    with pytest.raises(OSError):
        parse.files([str(corpus / "po" / "glib20.fr.po"), str(tmp_path / "missing.po")])


@pytest.mark.parametrize(
    ("function", "importer", "path"),
    [
        ("po", "import_po", "po/glib20.fr.po"),
        ("tmx", "import_tmx", "tmx/glib20.pl.tmx"),
        ("xliff", "import_xliff", "xliff/glib20.pl.xlf"),
    ],
)
def test_real_catalogues_give_the_units_of_the_import_functions(corpus, function, importer, path):
    source = str(corpus / path)
    document = getattr(parse, function)(source, progress=False)
    assert document == getattr(pavix.importers, importer)(source, progress=False)
    assert len(document.data) > 1000


def test_file_reads_the_detected_format(corpus, fake_module):
    detection_double(fake_module)
    source = str(corpus / "po" / "glib20.ja.po")
    assert parse.file(source) == pavix.importers.import_po(source)


def test_a_json_i18n_file_gives_the_units_of_its_import_function(tmp_path):
    source = tmp_path / "de.json"
    source.write_text('{"menu": {"open": "Öffnen", "close": "Schließen"}}', encoding="utf-8")
    document = parse.json_i18n(str(source), "en", "de", progress=False)
    assert document == pavix.importers.import_json_i18n(str(source), "en", "de", progress=False)
    assert len(document.data) == 2
