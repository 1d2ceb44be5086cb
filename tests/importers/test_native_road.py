"""The eager imports read, project and build each unit in one native pass, as the PO stream
does; the TMX and XLIFF readers still project the units they built, pair by pair. Both roads
must give the same units, in the same order, under every projection setting."""

import ast
from pathlib import Path

import pytest
from named_failures import named

from pavix._formats.tmx import importing as _tmx
from pavix._formats.xliff import importing as _xliff
from pavix._reading.assembly import _collect_items, _project_materialized, _xliff_native_syntax
from pavix._reading.projection import _projection_options
from pavix.importers import import_po, import_tmx, import_xliff, stream_po
from pavix.parsers.interchange import try_native_materialize
from pavix.parsers.tmx.models import TmxParseMode
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]

DEFAULTS = dict(
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)

SETTINGS = {
    "defaults": {},
    "html tags": {"include_tags": True, "tag_syntax": TagSyntax.HTML},
    "xliff tags": {
        "include_tags": True,
        "tag_syntax": TagSyntax.XLIFF_12,
        "unsupported_tags": UnsupportedTagPolicy.PLACEHOLDER,
    },
    "inline only": {"runtime_placeholders": False},
    "runtime only": {"inline_placeholders": False},
    "nothing": {"runtime_placeholders": False, "inline_placeholders": False},
    "python-brace": {"placeholder_syntaxes": [PlaceholderSyntax.PYTHON_BRACE]},
    "named syntaxes": {"placeholder_syntaxes": ("c-printf", "python-brace")},
}

LOCAL_FILES = [
    HERE / "data" / "projection_cases.po",
    REPO / "demo" / "sample.de.po",
    *sorted((REPO / "tests" / "data").rglob("*.po")),
]


def catalogues(corpus):
    return [*LOCAL_FILES, *sorted((corpus / "po").glob("*.po"))]


def streamed(path, **settings):
    document = stream_po(str(path), **settings)
    return dict(document.items)


@pytest.mark.parametrize("setting", list(SETTINGS))
def test_the_fused_import_gives_the_units_of_the_pair_by_pair_road(corpus, setting):
    settings = SETTINGS[setting]
    for path in catalogues(corpus):
        expected = streamed(path, **settings)
        for progress in (True, False):
            got = import_po(str(path), progress=progress, **settings).data
            assert list(got) == list(expected), path
            assert got == expected, path


def interchange_files(corpus):
    local = sorted(p for p in (REPO / "tests").rglob("*") if p.suffix in (".tmx", ".xlf"))
    return [
        *local,
        *sorted((corpus / "tmx").glob("*.tmx")),
        *sorted((corpus / "xliff").glob("*.xlf")),
    ]


def case_markup(module, test):
    """The first value of every case in the parameter table of ``test`` in the suite's
    ``module``: the segment markups the reader tests check one by one."""
    tree = ast.parse((REPO / "tests" / module).read_text(encoding="utf-8"))
    (function,) = (n for n in tree.body if isinstance(n, ast.FunctionDef) and n.name == test)
    (table,) = (d.args[1] for d in function.decorator_list if isinstance(d, ast.Call))
    return [ast.literal_eval(case.elts[0]) for case in table.elts]


# Records the native build reads at once: the fixtures hold more, so that units meet each
# other across batches read on the worker.
NATIVE_BATCH = 512

TMX_HEAD = (
    '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header creationtool="T" '
    'creationtoolversion="1" srclang="en-US" adminlang="en" datatype="xml" segtype="sentence" '
    'o-tmf="x"><prop type="x-po-header-flags">fuzzy</prop></header><body>'
)
XLIFF_12_HEAD = (
    '<?xml version="1.0" encoding="UTF-8"?><xliff version="1.2" '
    'xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="app.po" datatype="po" '
    'source-language="en" target-language="de"><body>'
)


def po_props(**fields):
    return "".join(
        f'<prop type="x-po-{key.replace("_", "-")}">{v}</prop>' for key, v in fields.items()
    )


def coded_tmx_units():
    """Every segment of the TMX code tests as source and target, some units without an id,
    then units as CAT tools write them, past the first batch."""
    inners = case_markup("parsers/tmx/test_tmx_tags.py", "test_inline_codes")
    units = [
        f"<tu{'' if n % 3 else f' tuid={chr(34)}i{n}{chr(34)}'}><note>n{n}</note>"
        f'<tuv xml:lang="en-US"><seg>{inner} %s</seg></tuv>'
        f'<tuv xml:lang="de-DE"><seg>{inner} {{0}}</seg></tuv>'
        f'<tuv xml:lang="fr_fr"><seg>{inner} fr</seg></tuv></tu>'
        for n, inner in enumerate(inners)
    ]
    for n in range(NATIVE_BATCH + 100):
        units.append(
            f'<tu tuid="u{n}" creationdate="20240101T10{n % 60:02d}00Z" creationid="ann" '
            f'changedate="20240202T000000Z" changeid="bob" usagecount="{n % 7}">'
            f'<prop type="x-status">{("approved", "draft", "signed-off")[n % 3]}</prop>'
            f'<prop type="x-Client Name">Client</prop><prop type="x-previous-id">u{n - 1}</prop>'
            f'<prop type="x-next-source">Text {n + 1}</prop><note>Note {n}</note>'
            f'<tuv xml:lang="en-US"><seg>Text {n} <ph x="1">{{0}}</ph> %d</seg></tuv>'
            f'<tuv xml:lang="de-DE"><seg>Text {n} <ph x="1">{{0}}</ph></seg></tuv></tu>'
        )
    return units


def catalogue_tmx_units():
    """PO entries made into units: first forms, then simple units past the first batch, then
    the later forms, which complete roots already built (some roots lack a plural msgid)."""
    first = [
        f'<tu tuid="e{n}[0]">'
        + po_props(msgid=f"{n} file", entry_index=f"e{n}", plural_index="0")
        + (po_props(msgid_plural=f"{n} files") if n % 2 else "")
        + po_props(flags="c-format, fuzzy" if n % 5 == 0 else "c-format")
        + po_props(translator_comment=f"t{n}")
        + f'<tuv xml:lang="en-US"><seg>{n} file</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>{n} plik</seg></tuv></tu>'
        for n in range(150)
    ]
    filler = [
        f'<tu tuid="s{n}"><tuv xml:lang="en-US"><seg>S {n}</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>P {n}</seg></tuv></tu>'
        for n in range(NATIVE_BATCH)
    ]
    later = [
        "<tu>"
        + po_props(entry_index=f"e{n}", plural_index="1", msgid_plural=f"{n} files")
        + f'<tuv xml:lang="en-US"><seg>{n} files</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>{n} pliki</seg></tuv></tu>'
        for n in range(150)
    ]
    # Entries without an id or an entry index: the unit reader's generated ids are their keys.
    unnamed = [
        "<tu>"
        + po_props(msgid=f"{n} dog", msgid_plural=f"{n} dogs", plural_index=str(n % 2))
        + f'<tuv xml:lang="en-US"><seg>{n} dog</seg></tuv></tu>'
        for n in range(6)
    ]
    return first + filler + later + unnamed


def coded_xliff_units():
    markups = [
        *case_markup(
            "parsers/xliff/test_xliff_inline_codes.py",
            "test_content_becomes_text_codes_and_positions",
        ),
        *case_markup(
            "parsers/xliff/test_xliff_inline_codes.py",
            "test_pair_ids_come_from_the_first_id_attribute_in_first_use_order",
        ),
    ]
    states = ["", ' state="translated"', ' state="needs-review-translation"', ' state="final"']
    units = [
        f'<trans-unit id="m{n}"><source>{markup} %s</source>'
        f"<target{states[n % 4]}>{markup}</target>"
        f'<note from="po-translator">n{n}</note></trans-unit>'
        for n, markup in enumerate(markups)
    ]
    # Plural forms of one message in a group, read in a later batch than their root; some
    # roots and forms are complex.
    for n in range(150):
        note = "<note>c</note>" if n % 2 else ""
        units.append(
            f'<group id="g{n}" restype="x-gettext-plurals">'
            f'<trans-unit id="g{n}[0]"><source>{n} file</source>'
            f"<target>{n} plik</target>{note}</trans-unit></group>"
        )
    units.extend(fillers("xliff", NATIVE_BATCH))
    for n in range(150):
        code = '<x id="1"/>' if n % 2 else ""
        units.append(
            f'<trans-unit id="g{n}[1]"><source>{n} {code}files</source>'
            f'<target state="{"new" if n % 3 else "final"}">{n} pliki</target></trans-unit>'
        )
    units.append('<trans-unit id="no-target"><source>a<g id="1">b</g></source></trans-unit>')
    return units


def xliff_2_document():
    markups = case_markup("parsers/xliff/test_xliff_inline_codes.py", "test_xliff2_inline_elements")
    units = "".join(
        f'<unit id="u{n}"><notes><note>unit note {n}</note></notes>'
        f'<segment id="s{n}" state="{("initial", "translated", "final")[n % 3]}">'
        f"<source>{markup} {{0}}</source><target>{markup}</target></segment>"
        f"<segment><source>second {n}</source></segment></unit>"
        for n, markup in enumerate(markups)
    )
    return (
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:2.0" version="2.0" srcLang="en" '
        f'trgLang="pl"><file id="f1" original="app.json">{units}</file></xliff>'
    )


@pytest.fixture(scope="module")
def suite_files(tmp_path_factory):
    """Files of complex units made from the reader tests' own cases."""
    folder = tmp_path_factory.mktemp("suite")
    texts = {
        "coded.tmx": TMX_HEAD + "".join(coded_tmx_units()) + "</body></tmx>",
        "catalogue.tmx": TMX_HEAD + "".join(catalogue_tmx_units()) + "</body></tmx>",
        "coded.xlf": XLIFF_12_HEAD + "".join(coded_xliff_units()) + "</body></file></xliff>",
        "segments.xlf": xliff_2_document(),
        # A target of one code and no text fails the placeholder step, on either road.
        "code only.tmx": TMX_HEAD
        + '<tu tuid="a"><tuv xml:lang="en-US"><seg>a %s</seg></tuv>'
        + '<tuv xml:lang="de-DE"><seg><ph>{0}</ph></seg></tuv></tu></body></tmx>',
    }
    for name, text in texts.items():
        (folder / name).write_text(text, encoding="utf-8")
    return [folder / name for name in texts]


def projected_after_loading(path, settings):
    """The whole file loaded natively as read, then every unit projected as a second step."""
    options = _projection_options(**{**DEFAULTS, **settings})
    kind = "tmx" if path.suffix == ".tmx" else "xliff"
    document = try_native_materialize(str(path), kind)
    if document is None:
        return None
    native = TagSyntax.TMX_14 if kind == "tmx" else _xliff_native_syntax(document.extensions)
    return _project_materialized(document, options, native).data


@pytest.mark.parametrize("setting", [*SETTINGS, "unknown syntax"])
def test_the_fused_interchange_imports_give_the_units_of_loading_then_projecting(corpus, setting):
    settings = SETTINGS.get(setting, {"placeholder_syntaxes": ["python"]})
    compared = 0
    for path in interchange_files(corpus):
        importer = import_tmx if path.suffix == ".tmx" else import_xliff
        try:
            expected = projected_after_loading(path, settings)
        except ValueError as error:
            with pytest.raises(type(error)) as fused_error:
                importer(str(path), progress=False, **settings)
            assert str(fused_error.value) == str(named(error, path))
            continue
        if expected is None:
            continue  # a file the native loader declines takes the extractor's road
        got = importer(str(path), progress=False, **settings).data
        assert list(got) == list(expected), path
        assert got == expected, path
        compared += 1
    assert compared or setting == "unknown syntax"


def test_the_fixture_has_something_to_project():
    units = import_po(str(LOCAL_FILES[0]), progress=False).data
    assert sum(unit.tags is not None for unit in units.values()) >= 4
    # The second plural form and the repeated message keep ids of their own.
    assert len(units) == 8 and "%d file in %s[1]" in units


@pytest.mark.parametrize("progress", [True, False])
def test_bad_syntaxes_fail_at_the_first_unit_as_on_the_streamed_road(progress):
    path = str(LOCAL_FILES[0])
    with pytest.raises(ValueError) as streamed_error:
        streamed(path, placeholder_syntaxes=["python"])
    with pytest.raises(ValueError) as fused_error:
        import_po(path, progress=progress, placeholder_syntaxes=["python"])
    assert str(fused_error.value) == str(streamed_error.value)


@pytest.mark.parametrize("progress", [True, False])
def test_an_empty_catalogue_never_judges_the_syntaxes(tmp_path, progress):
    path = tmp_path / "empty.po"
    path.write_text('msgid ""\nmsgstr ""\n"Language: fr\\n"\n', encoding="utf-8")
    assert import_po(str(path), progress=progress, placeholder_syntaxes=["python"]).data == {}


DOCUMENT_FIELDS = (
    "source_locale",
    "target_locale",
    "target_locales",
    "source_language",
    "target_language",
    "target_languages",
    "export_origin",
    "export_timestamp",
    "extensions",
)


def read_by_extractors(path, settings, **tmx_read):
    """The file as the unit-by-unit readers build it, with the caller's projection."""
    options = _projection_options(**{**DEFAULTS, **settings})
    if path.suffix == ".tmx":
        read = {"source_language": None, "target_language": None, "domain": None}
        read |= {"mode": TmxParseMode.FULL, **tmx_read}
        reader = _tmx._tmx_reader(str(path), *read.values())
        units = _collect_items(reader.extract(**{**DEFAULTS, **settings}), "Parsing TMX", False)
        return _tmx._build_tmx_structure(reader, units)
    return _xliff._import_with_reader(str(path), options)


def assert_same_documents(loaded, extracted, path):
    assert list(loaded.data) == list(extracted.data), path
    assert loaded.data == extracted.data, path
    for field in DOCUMENT_FIELDS:
        assert getattr(loaded, field) == getattr(extracted, field), (path, field)


def assert_same_failure(error, path, importer, *args, **kwargs):
    """The import fails as the unit-by-unit readers failed: type, message and the unit named."""
    with pytest.raises(Exception) as fused_error:
        importer(str(path), *args, **kwargs)
    named(error, path)
    assert type(fused_error.value) is type(error), path
    assert str(fused_error.value) == str(error), path
    assert getattr(fused_error.value, "__notes__", []) == getattr(error, "__notes__", []), path


@pytest.mark.parametrize("setting", [*SETTINGS, "unknown syntax"])
def test_the_native_road_gives_the_documents_of_the_extractors(corpus, suite_files, setting):
    settings = SETTINGS.get(setting, {"placeholder_syntaxes": ["python"]})
    native = 0
    for path in [*interchange_files(corpus), *suite_files]:
        importer = import_tmx if path.suffix == ".tmx" else import_xliff
        try:
            extracted = read_by_extractors(path, settings)
        except (ValueError, TypeError) as error:
            assert_same_failure(error, path, importer, **settings)
            continue
        for progress in (True, False):
            assert_same_documents(
                importer(str(path), progress=progress, **settings), extracted, path
            )
        native += (
            try_native_materialize(str(path), path.suffix[1:].replace("xlf", "xliff")) is not None
        )
    assert native or setting == "unknown syntax"


# How a TMX file may be read besides the defaults: the modes, the languages named by the
# caller (both, or the target alone, which then selects the variants read), and a domain.
TMX_READS = {
    "text": {"mode": TmxParseMode.TEXT},
    "text with status": {"mode": TmxParseMode.TEXT_WITH_STATUS},
    "both languages": {"source_language": "en", "target_language": "de"},
    "target language": {"target_language": "fr-FR"},
    "domain": {"domain": "shop"},
}


@pytest.mark.parametrize("read", list(TMX_READS))
@pytest.mark.parametrize("setting", ["defaults", "xliff tags"])
def test_the_native_road_reads_tmx_as_the_extractor_does(corpus, suite_files, read, setting):
    settings = SETTINGS[setting]
    for path in [*interchange_files(corpus), *suite_files]:
        if path.suffix != ".tmx":
            continue
        try:
            extracted = read_by_extractors(path, settings, **TMX_READS[read])
        except (ValueError, TypeError) as error:
            assert_same_failure(error, path, import_tmx, **TMX_READS[read], **settings)
            continue
        loaded = import_tmx(str(path), progress=False, **TMX_READS[read], **settings)
        assert_same_documents(loaded, extracted, path)


TMX_WITH_ONE_COMPLEX_UNIT = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header srclang="en-US" datatype="plaintext" segtype="sentence"
 adminlang="en" o-tmf="x" creationtool="t" creationtoolversion="1"/><body>
<tu tuid="plain"><tuv xml:lang="en-US"><seg>Hello %s</seg></tuv>
 <tuv xml:lang="de"><seg>Hallo %s</seg></tuv></tu>
<tu tuid="coded" usagecount="{count}"><prop type="x-status">approved</prop><note>Checked</note>
 <tuv xml:lang="en-US"><seg>Press <bpt i="1">&lt;b&gt;</bpt>{{0}}<ept i="1">&lt;/b&gt;</ept>
 </seg></tuv><tuv xml:lang="de"><seg>Drücke <bpt i="1">&lt;b&gt;</bpt>{{0}}
 <ept i="1">&lt;/b&gt;</ept></seg></tuv></tu>
</body></tmx>
"""

XLIFF_WITH_ONE_COMPLEX_UNIT = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<file original="app" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="plain"><source>Hello %s</source><target>Hallo %s</target></trans-unit>
<trans-unit id="coded"><source>Press <g id="1">{0}</g></source>
 <target state="signed-off">Drücke <g id="1">{0}</g></target><note>Checked</note></trans-unit>
</body></file></xliff>
"""


def refuse_second_road(monkeypatch):
    def refuse(*args, **kwargs):
        raise AssertionError("the file was read unit by unit")

    monkeypatch.setattr(_tmx, "_import_with_reader", refuse)
    monkeypatch.setattr(_xliff, "_import_with_reader", refuse)


@pytest.mark.parametrize("setting", ["defaults", "xliff tags", "html tags"])
@pytest.mark.parametrize("kind", ["tmx", "xliff"])
def test_a_file_with_a_complex_unit_is_built_natively(tmp_path, monkeypatch, kind, setting):
    settings = SETTINGS[setting]
    path = tmp_path / f"one.{'tmx' if kind == 'tmx' else 'xlf'}"
    text = (
        TMX_WITH_ONE_COMPLEX_UNIT.format(count=3) if kind == "tmx" else XLIFF_WITH_ONE_COMPLEX_UNIT
    )
    path.write_text(text, encoding="utf-8")
    importer = import_tmx if kind == "tmx" else import_xliff
    try:
        extracted = read_by_extractors(path, settings)
    except ValueError as error:
        refuse_second_road(monkeypatch)
        assert_same_failure(error, path, importer, progress=False, **settings)
        return
    refuse_second_road(monkeypatch)
    loaded = importer(str(path), progress=False, **settings)
    assert_same_documents(loaded, extracted, path)
    coded = loaded.data["coded"]
    assert coded.source.startswith("Press ") and coded.tags is not None
    assert coded.comments[0].context == "Checked"
    assert coded.status.value == "approved"


@pytest.mark.parametrize("setting", ["nothing", "defaults"])
def test_a_count_beyond_64_bits_is_left_to_the_unit_reader(tmp_path, setting):
    path = tmp_path / "count.tmx"
    path.write_text(TMX_WITH_ONE_COMPLEX_UNIT.format(count="9" * 30), encoding="utf-8")
    assert try_native_materialize(str(path), "tmx") is None
    settings = SETTINGS[setting]
    try:
        extracted = read_by_extractors(path, settings)
    except OverflowError as error:  # the placeholder step holds counts in 64 bits
        assert_same_failure(error, path, import_tmx, **settings)
        return
    loaded = import_tmx(str(path), progress=False, **settings)
    assert loaded.data["coded"].meta.usage_count == int("9" * 30)
    assert_same_documents(loaded, extracted, path)


def fillers(kind, count):
    if kind == "tmx":
        unit = '<tu tuid="s{0}"><tuv xml:lang="en-US"><seg>S {0}</seg></tuv></tu>'
    else:
        unit = '<trans-unit id="s{0}"><source>S {0}</source></trans-unit>'
    return "".join(unit.format(n) for n in range(count))


@pytest.mark.parametrize("kind", ["tmx", "xliff"])
def test_a_later_form_completes_a_root_whose_placeholders_were_projected(tmp_path, kind):
    # The root is built with its placeholder projected, one batch before the form that
    # names the plural msgid.
    if kind == "tmx":
        root = (
            '<tu tuid="e[0]">'
            + po_props(msgid="%d file", entry_index="e", plural_index="0")
            + '<note>n</note><tuv xml:lang="en-US"><seg>%d file</seg></tuv></tu>'
        )
        form = (
            "<tu>"
            + po_props(entry_index="e", plural_index="1", msgid_plural="%d files")
            + '<tuv xml:lang="en-US"><seg>%d files</seg></tuv></tu>'
        )
        text = TMX_HEAD + root + fillers(kind, NATIVE_BATCH) + form + "</body></tmx>"
    else:
        root = (
            '<group id="e" restype="x-gettext-plurals"><trans-unit id="e[0]">'
            "<source>%d file</source><note>n</note></trans-unit></group>"
        )
        form = '<trans-unit id="e[1]"><source>%d files</source></trans-unit>'
        text = XLIFF_12_HEAD + root + fillers(kind, NATIVE_BATCH) + form + "</body></file></xliff>"
    path = tmp_path / f"plural.{'tmx' if kind == 'tmx' else 'xlf'}"
    path.write_text(text, encoding="utf-8")
    units = (import_tmx if kind == "tmx" else import_xliff)(str(path), progress=False).data
    assert units["e[0]"].source == "{PAVIX_P1} file"
    assert units["e[0]"].plural.variant == "%d files"
    assert units["e[0]"].extensions["po_msgid_plural"] == "%d files"


# More placeholders than the placeholder step takes in one text.
CROWDED = "%s " * 4097


def late_trouble(kind):
    """Files whose trouble comes in a batch after the first, which the native build reads on
    its worker while it builds the batch before: the text of each by its name."""
    if kind == "tmx":

        def unit(name, text):
            return (
                f'<tu tuid="{name}"><tuv xml:lang="en-US"><seg>{text}</seg></tuv>'
                f'<tuv xml:lang="de-DE"><seg>{text} de</seg></tuv></tu>'
            )

        head, tail = TMX_HEAD, "</body></tmx>"
        # A usage count the unit records cannot hold: the native build declines the file.
        declined = '<tu tuid="big" usagecount="' + "9" * 30 + '"><tuv xml:lang="en-US">'
        declined += "<seg>Big</seg></tuv></tu>"
    else:

        def unit(name, text):
            return f'<trans-unit id="{name}"><source>{text}</source><target>{text} de</target>' + (
                "</trans-unit>"
            )

        head, tail = XLIFF_12_HEAD, "</body></file></xliff>"
        # A second target language: the native build declines the file.
        declined = '</body></file><file original="b.po" datatype="po" source-language="en" '
        declined += 'target-language="fr"><body>' + unit("fr", "Fr")
    plain = [unit(f"p{n}", f"Text {n} %d") for n in range(2 * NATIVE_BATCH + 10)]
    crowded = unit("crowded", CROWDED)
    shapes = {
        "crowded unit in the second batch": [*plain[: NATIVE_BATCH + 5], crowded, *plain[5:]],
        "malformed after a crowded unit": [crowded, *plain, "<broken"],
        "malformed in the third batch": [*plain, "<broken"],
        "declined after a crowded unit": [crowded, *plain, declined],
        "declined in the third batch": [*plain, declined],
        "all plain": plain,
    }
    return {name: head + "".join(units) + tail for name, units in shapes.items()}


@pytest.mark.parametrize("shape", list(late_trouble("tmx")))
@pytest.mark.parametrize("kind", ["tmx", "xliff"])
def test_trouble_in_a_later_batch_ends_the_import_as_on_the_extractors_road(tmp_path, kind, shape):
    path = tmp_path / f"late.{'tmx' if kind == 'tmx' else 'xlf'}"
    path.write_text(late_trouble(kind)[shape], encoding="utf-8")
    importer = import_tmx if kind == "tmx" else import_xliff
    try:
        extracted = read_by_extractors(path, {})
    except Exception as error:
        for progress in (True, False):
            assert_same_failure(error, path, importer, progress=progress)
        return
    for progress in (True, False):
        assert_same_documents(importer(str(path), progress=progress), extracted, path)


@pytest.mark.parametrize("target_language", [None, "de-DE"])
def test_a_target_of_one_code_alone_is_imported(tmp_path, target_language):
    # Its text is empty, not absent: the parts of the target reproduce it.
    path = tmp_path / "code.tmx"
    path.write_text(
        TMX_HEAD + '<tu tuid="a"><tuv xml:lang="en-US"><seg>a %s</seg></tuv>'
        '<tuv xml:lang="de-DE"><seg><ph>{0}</ph></seg></tuv></tu></body></tmx>',
        encoding="utf-8",
    )
    unit = import_tmx(str(path), target_language=target_language, progress=False).data["a"]
    text = unit.target if target_language else unit.targets["de-DE"].text
    # The code stands for no placeholder of the source: its token comes after the source's.
    assert text == "{PAVIX_P2}"
    assert_same_documents(
        import_tmx(str(path), target_language=target_language, progress=False),
        read_by_extractors(path, {}, target_language=target_language),
        path,
    )
