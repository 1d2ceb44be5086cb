"""CSV, XLSX, HTML, IDML, JSON i18n and office imports: the three patterns and forwarding."""

import asyncio
import json
import re
import sys

import pytest
from importer_doubles import SheetReader

from pavix import importers
from pavix._reading.projection import ProjectionOptions
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TAIL = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=False,
    placeholder_syntaxes=None,
)


async def _drain(bridge):
    return [pair async for pair in bridge]


def drain(bridge):
    return asyncio.run(_drain(bridge))


def plain(pairs):
    """Pairs as comparable values: id, texts and the rendered targets."""
    return [
        (unit_id, data.source, data.target, {k: t.text for k, t in data.targets.items()})
        for unit_id, data in pairs
    ]


# ---- JSON i18n, with the real reader --------------------------------------------------------


@pytest.fixture
def json_files(tmp_path):
    source = tmp_path / "en.json"
    source.write_text(
        json.dumps({"greeting": "Hello %s", "menu": {"open": "<b>Open</b> file", "quit": "Quit"}})
    )
    target = tmp_path / "de.json"
    target.write_text(json.dumps({"greeting": "Hallo %s", "menu": {"open": "<b>Öffnen</b>"}}))
    return str(source), str(target)


def test_json_i18n_eager_stream_and_async_give_the_same_units(json_files):
    source, target = json_files
    eager = importers.import_json_i18n(source, "en", "de", target, progress=False, **TAIL)
    stream = importers.stream_json_i18n(source, "en", "de", target, **TAIL)
    streamed = list(stream.items)
    asynchronous = drain(importers.import_json_i18n_async(source, "en", "de", target, **TAIL))
    assert plain(eager.data.items()) == plain(streamed) == plain(asynchronous)
    assert len(streamed) == 3


def test_json_i18n_metadata_of_the_eager_import_and_the_stream(json_files):
    source, target = json_files
    eager = importers.import_json_i18n(source, "en", "de", target, progress=False)
    stream = importers.stream_json_i18n(source, "en", "de", target_filepath=target)
    for document in (eager, stream):
        assert (document.source_locale, document.target_locale) == ("en", "de")
        assert document.extensions["input_format"] == "json_i18n"
    list(stream.items)


def test_json_i18n_eager_import_shows_its_bar_and_the_stream_none(json_files, bars):
    source, _ = json_files
    importers.import_json_i18n(source, "en")
    stream = importers.stream_json_i18n(source, "en")
    list(stream.items)
    drain(importers.import_json_i18n_async(source, "en"))
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [("Parsing JSON", 3, True)]


# An enumeration's value is taken as its member: the wrong kind for those is a number.
@pytest.mark.parametrize(
    "bad", [dict(tag_syntax=3), dict(unsupported_tags=1), dict(include_tags=1)]
)
@pytest.mark.parametrize(
    "function",
    [importers.import_json_i18n, importers.stream_json_i18n, importers.import_json_i18n_async],
)
def test_a_projection_keyword_of_the_wrong_kind_is_refused_before_reading(function, bad, tmp_path):
    with pytest.raises(TypeError):
        function(str(tmp_path / "never-read.json"), "en", **bad)


@pytest.mark.parametrize(
    ("arguments", "expected"),
    [
        ((5,), "str or os.PathLike object expected; got int"),
        (("en.json", None), "str object expected; got None"),
        (("en.json", "en", 3), "str or None object expected; got int"),
        (
            ("en.json", "en", None, b"de.json"),
            "str, os.PathLike or None object expected; got bytes",
        ),
    ],
)
@pytest.mark.parametrize(
    "function",
    [importers.import_json_i18n, importers.stream_json_i18n, importers.import_json_i18n_async],
)
def test_every_entry_point_checks_the_path_locales_and_target_file(function, arguments, expected):
    named = ("filepath", "source_locale", "target_locale", "target_filepath")[len(arguments) - 1]
    with pytest.raises(
        TypeError, match=rf"^importers\.{function.__name__}\(\): argument '{named}': {expected}$"
    ):
        function(*arguments)


# ---- CSV and XLSX, with a reader double -------------------------------------------------------


@pytest.fixture
def sheet(fake_module, monkeypatch):
    """CSV and XLSX readers replaced by SheetReader; what makes the tabular options (the
    choices checked already) records its call."""
    SheetReader.instances.clear()
    calls = []

    def import_options(**choices):
        calls.append(choices)
        return ("options", choices)

    monkeypatch.setattr("pavix._formats.csv.importing.import_options", import_options)
    monkeypatch.setattr("pavix._formats.xlsx.importing.import_options", import_options)
    fake_module("pavix._formats.csv.reader", CsvExtractor=SheetReader)
    fake_module("pavix._formats.xlsx.reader", XlsxExtractor=SheetReader)
    return calls


CSV_CHOICES = dict(
    header_mode="auto",
    include_header_as_data=False,
    source_column="auto",
    target_column="auto",
    target_columns=None,
    id_column="auto",
    status_column="auto",
    comment_column="auto",
    preserve_extra_columns=True,
    strict_language_headers=True,
)
XLSX_CHOICES = dict(CSV_CHOICES, sheet_name="", sheet_index=0)
# Each choice other than its default, of the type its check asks for.
CSV_GIVEN = dict(
    header_mode="present",
    include_header_as_data=True,
    source_column="A",
    target_column="B",
    target_columns={"de": "C"},
    id_column="D",
    status_column="E",
    comment_column="F",
    preserve_extra_columns=False,
    strict_language_headers=False,
)
XLSX_GIVEN = dict(CSV_GIVEN, sheet_name="Second", sheet_index=1)


@pytest.mark.parametrize(
    ("function", "choices", "given"),
    [
        (importers.import_csv, CSV_CHOICES, CSV_GIVEN),
        (importers.stream_csv, CSV_CHOICES, CSV_GIVEN),
        (importers.import_csv_async, CSV_CHOICES, CSV_GIVEN),
        (importers.import_xlsx, XLSX_CHOICES, XLSX_GIVEN),
        (importers.stream_xlsx, XLSX_CHOICES, XLSX_GIVEN),
        (importers.import_xlsx_async, XLSX_CHOICES, XLSX_GIVEN),
    ],
)
def test_tabular_choices_reach_the_options_by_name(sheet, function, choices, given):
    # One record of every choice: those the function has no parameter of at their defaults.
    assert set(choices) <= set(XLSX_CHOICES)
    function("sheet.csv", "en")
    assert sheet == [XLSX_CHOICES]
    sheet.clear()
    function("sheet.csv", "en", **given)
    assert sheet == [{**XLSX_CHOICES, **given}]
    (reader, *_) = SheetReader.instances[-1:]
    assert reader.options == ("options", {**XLSX_CHOICES, **given})


@pytest.mark.parametrize(
    ("function", "desc"),
    [(importers.import_csv, "Parsing CSV"), (importers.import_xlsx, "Parsing XLSX")],
)
def test_tabular_eager_import(sheet, bars, function, desc):
    document = function("sheet.csv", "en", "de", **TAIL)
    (reader,) = SheetReader.instances
    assert (reader.filepath, reader.source_locale, reader.target_locale) == (
        "sheet.csv",
        "en",
        "de",
    )
    assert reader.materialize_calls == [TAIL]
    assert reader.extract_calls == []
    assert list(document.data) == ["r1", "r2"]
    assert document.target_locales == ("de", "fr")
    assert document.extensions is reader.extensions
    assert (document.export_origin, document.export_timestamp) == ("sheet", "2026-01-01")
    assert [(bar.desc, bar.n) for bar in bars] == [(desc, 2)]


@pytest.mark.parametrize("function", [importers.stream_csv, importers.stream_xlsx])
def test_a_tabular_stream_takes_its_metadata_after_the_first_row(sheet, bars, function):
    stream = function("sheet.csv", "en")
    assert stream.target_locales == ("de", "fr")  # settled while the header row was read
    assert [unit_id for unit_id, _ in stream.items] == ["r1", "r2"]
    assert bars == []


def test_a_tabular_stream_over_a_header_without_rows(sheet):
    class HeaderOnly(SheetReader):
        def _extract_with(self, projection):
            self._read_header()
            return iter(())

    sys.modules["pavix._formats.csv.reader"].CsvExtractor = HeaderOnly
    stream = importers.stream_csv("sheet.csv", "en")
    assert stream.target_locales == ("de", "fr")
    assert list(stream.items) == []


@pytest.mark.parametrize("function", [importers.import_csv_async, importers.import_xlsx_async])
def test_a_tabular_async_import_hands_the_reader_extraction_to_its_bridge(sheet, function):
    bridge = function("sheet.csv", "en", **TAIL)
    (reader,) = SheetReader.instances
    assert bridge == ("bridge", reader, TAIL)


SHEET_ENTRY_POINTS = [
    importers.import_csv,
    importers.stream_csv,
    importers.import_csv_async,
    importers.import_csv_targets,
    importers.import_xlsx,
    importers.stream_xlsx,
    importers.import_xlsx_async,
    importers.import_xlsx_targets,
]


@pytest.mark.parametrize("function", SHEET_ENTRY_POINTS)
@pytest.mark.parametrize(
    ("keywords", "error", "message"),
    [
        ({"filepath": b"sheet.csv"}, TypeError, "str or os.PathLike object expected; got bytes"),
        ({"source_locale": None}, TypeError, "str object expected; got None"),
        ({"header_mode": 1}, TypeError, "str object expected; got int"),
        ({"comment_column": None}, TypeError, "str object expected; got None"),
        ({"strict_language_headers": 1}, TypeError, "bool object expected; got int"),
        (
            {"target_columns": 1},
            TypeError,
            "collections.abc.Mapping or None object expected; got int",
        ),
        ({"header_mode": "bogus"}, ValueError, "'bogus' is not a valid HeaderMode"),
    ],
)
def test_every_sheet_entry_point_refuses_a_bad_argument_before_reading(
    function, keywords, error, message, tmp_path
):
    arguments = {"filepath": str(tmp_path / "never-read.csv"), **keywords}
    if error is TypeError:  # a type refused names the call and the argument
        [named] = keywords
        message = f"importers.{function.__name__}(): argument '{named}': {message}"
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        function(**arguments)


@pytest.mark.parametrize(
    "function",
    [
        importers.import_xlsx,
        importers.stream_xlsx,
        importers.import_xlsx_async,
        importers.import_xlsx_targets,
    ],
)
@pytest.mark.parametrize(
    ("keywords", "message"),
    [
        ({"sheet_name": 1}, "str object expected; got int"),
        ({"sheet_index": "1"}, "int object expected; got str"),
        ({"sheet_index": True}, "int object expected; got bool"),
    ],
)
def test_every_worksheet_entry_point_refuses_a_sheet_choice_of_the_wrong_type(
    function, keywords, message, tmp_path
):
    [named] = keywords
    message = f"importers.{function.__name__}(): argument '{named}': {message}"
    with pytest.raises(TypeError, match=f"^{re.escape(message)}$"):
        function(str(tmp_path / "never-read.xlsx"), **keywords)


@pytest.mark.parametrize("function", SHEET_ENTRY_POINTS)
def test_the_sheet_importers_open_a_reader_that_checks_nothing_again(sheet, function):
    function("sheet.csv", "en")
    (reader,) = SheetReader.instances
    assert reader.checked_by_caller


@pytest.mark.parametrize(
    "function",
    [entry for entry in SHEET_ENTRY_POINTS if "target_locale" in entry.__code__.co_varnames],
)
def test_a_sheet_entry_point_refuses_a_target_locale_that_is_no_text(function, tmp_path):
    message = (
        rf"^importers\.{function.__name__}\(\): argument 'target_locale':"
        " str or None object expected"
    )
    with pytest.raises(TypeError, match=message):
        function(str(tmp_path / "never-read.csv"), "en", 1)


# ---- HTML and IDML, with reader doubles -------------------------------------------------------


class PageReader(SheetReader):
    def __init__(self, filepath, source_locale="", target_locale=None):
        super().__init__(filepath, source_locale, target_locale, None)

    @classmethod
    def _checked_by_caller(cls, filepath, source_locale, target_locale):
        # How the importers make a reader once they have checked its arguments.
        return cls(filepath, source_locale, target_locale)


@pytest.mark.parametrize(
    ("module", "cls", "eager", "stream", "desc", "native"),
    [
        # The HTML reader builds the whole page's units natively in batches.
        (
            "pavix._formats.html.reader",
            "HtmlExtractor",
            importers.import_html,
            importers.stream_html,
            "Parsing HTML",
            True,
        ),
        (
            "pavix._formats.idml.reader",
            "IdmlExtractor",
            importers.import_idml,
            importers.stream_idml,
            "Parsing IDML",
            False,
        ),
    ],
)
def test_page_imports(fake_module, bars, module, cls, eager, stream, desc, native):
    SheetReader.instances.clear()
    fake_module(module, **{cls: PageReader})
    document = eager("page", "en", "fr", **TAIL)
    assert list(document.data) == ["r1", "r2"]
    assert document.target_locales == ()  # pages carry no list of target locales
    assert [(bar.desc, bar.n) for bar in bars] == [(desc, 2)]
    streamed = stream("page", "en", "fr", **TAIL)
    assert [unit_id for unit_id, _ in streamed.items] == ["r1", "r2"]
    eager_road = ([TAIL], []) if native else ([], [TAIL])
    assert [
        (reader.materialize_calls, reader.extract_calls) for reader in SheetReader.instances
    ] == [
        eager_road,
        ([], [TAIL]),
    ]


# ---- office imports ---------------------------------------------------------------------------


@pytest.fixture
def office(monkeypatch):
    from pavix._formats._shared.office import backend

    calls = []

    def read(*arguments):
        calls.append(arguments)
        return "read"

    monkeypatch.setattr(backend, "read_checked_by_caller", read)
    return calls


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
@pytest.mark.parametrize(
    ("kind", "form", "progress"),
    [
        ("import_{}", "import", True),
        ("stream_{}", "stream", False),
        ("import_{}_async", "async", False),
    ],
)
def test_office_operations_hand_everything_to_the_facade(office, fmt, kind, form, progress):
    # The projection options become one record; the facade takes the rest as given, checked.
    from pavix.office import OfficeImportOptions

    source = b"PK\x03\x04 package bytes"
    options = OfficeImportOptions(max_unit_bytes=10)
    function = getattr(importers, kind.format(fmt))
    assert function(source, "en", "de", options=options, **TAIL) == "read"
    projection = ProjectionOptions(**TAIL)
    assert office == [(fmt, form, source, "en", "de", options, progress, projection)]
    # What the facade used to take as it came is refused at the call, naming the argument.
    for wrong, named in (({"options": "opts"}, "options"), ({"source_locale": 1}, "source_locale")):
        with pytest.raises(
            TypeError, match=rf"^importers\.{function.__name__}\(\): argument '{named}'"
        ):
            function(source, **wrong)
    with pytest.raises(
        TypeError, match=rf"^importers\.{function.__name__}\(\): argument 'filepath'"
    ):
        function(5)
    assert len(office) == 1


@pytest.mark.parametrize(
    ("function", "missing", "format_name"),
    [
        (importers.import_csv, "pavix._formats.csv.reader", "CSV"),
        (importers.stream_xlsx, "pavix._formats.xlsx.reader", "XLSX"),
        (importers.import_html, "pavix._formats.html.reader", "HTML"),
        (importers.import_idml, "pavix._formats.idml.reader", "IDML"),
    ],
)
def test_a_reader_this_build_lacks_fails_naming_its_format(
    sheet, monkeypatch, function, missing, format_name
):
    monkeypatch.setitem(sys.modules, missing, None)  # importing it fails as for a module not there
    with pytest.raises(NotImplementedError, match=f"^{format_name} import is not available"):
        function("f")


def test_a_missing_dependency_of_an_existing_reader_is_its_own_error(sheet, monkeypatch):
    from pavix._formats.csv.importing import READER

    def failing_import():
        raise ModuleNotFoundError("No module named 'lxml'", name="lxml")

    monkeypatch.setattr(READER, "load", failing_import)
    with pytest.raises(ModuleNotFoundError, match="lxml"):
        importers.import_csv("f")


# ---- the importers' own checks -----------------------------------------------------------------

PAGE_READERS = [
    importers.import_html,
    importers.stream_html,
    importers.import_html_async,
    importers.import_idml,
    importers.stream_idml,
    importers.import_idml_async,
]


@pytest.mark.parametrize("function", PAGE_READERS)
@pytest.mark.parametrize(
    ("locales", "message"),
    [
        ((5, None), "argument 'source_locale': str object expected; got int$"),
        (("en", 5), "argument 'target_locale': str or None object expected; got int$"),
    ],
)
def test_every_page_entry_point_checks_its_locales(tmp_path, function, locales, message):
    # The public reading functions check the locales once and make the reader unchecked;
    # a direct call of an importer is checked the same.
    page = tmp_path / "page.html"
    page.write_text("<p>Open</p>", encoding="utf-8")
    with pytest.raises(TypeError, match=rf"^importers\.{function.__name__}\(\): {message}"):
        function(str(page), *locales)


@pytest.mark.parametrize(
    "function", [importers.import_idml, importers.stream_idml, importers.import_idml_async]
)
def test_every_idml_entry_point_checks_its_path(function):
    message = (
        rf"^importers\.{function.__name__}\(\): argument 'filepath':"
        r" str or os\.PathLike object expected; got bytes$"
    )
    with pytest.raises(TypeError, match=message):
        function(b"book.idml", "en")
