"""The private entry points that read and project in one pass take only the package's
projection record (or None, which projects nothing)."""

import dataclasses

import pytest

from pavix import _nativeformat as native
from pavix import importers, placeholders
from pavix._reading.projection import _project_batch, _projection_options
from pavix.types.content import TagIntegrityError, TagSyntax, UnsupportedTagPolicy

CATALOGUE = 'msgid ""\nmsgstr ""\n"Language: de\\n"\n\nmsgid "Hi %s"\nmsgstr "Hallo %s"\n'
TMX = (
    '<?xml version="1.0"?><tmx version="1.4"><header srclang="en" datatype="plaintext" '
    'segtype="sentence" adminlang="en" creationtool="t" creationtoolversion="1" '
    'o-tmf="t"/><body><tu tuid="a"><tuv xml:lang="en"><seg>Hi %s</seg></tuv>'
    '<tuv xml:lang="de"><seg>Hallo %s</seg></tuv></tu></body></tmx>'
)
EXPECTED = "pavix.parsers.projection.ProjectionOptions or None object expected; got dict"


def options(**switches):
    keywords = dict(
        include_tags=False,
        tag_syntax=TagSyntax.NATIVE,
        unsupported_tags=UnsupportedTagPolicy.ERROR,
        runtime_placeholders=True,
        inline_placeholders=True,
        placeholder_syntaxes=None,
    )
    return _projection_options(**{**keywords, **switches})


@pytest.fixture
def files(tmp_path):
    po = tmp_path / "c.po"
    po.write_text(CATALOGUE, encoding="utf-8")
    tmx = tmp_path / "m.tmx"
    tmx.write_text(TMX, encoding="utf-8")
    return {"po": str(po), "tmx": str(tmx)}


def readers(files):
    return {
        "po reader": lambda projection: native.PoReader(files["po"])._read_projected_batch(
            16, projection
        ),
        "po document": lambda projection: native._materialize_po_projected(
            files["po"], None, None, "auto", projection
        ),
        "tmx document": lambda projection: native._materialize_interchange_projected(
            files["tmx"], "tmx", None, None, None, "full", projection
        ),
    }


def sources(result):
    units = result if isinstance(result, list) else list(result.data.items())
    return [data.source for _, data in units]


@pytest.mark.parametrize("road", ["po reader", "po document", "tmx document"])
def test_only_the_record_is_taken(files, road):
    read = readers(files)[road]
    with pytest.raises(TypeError, match=f"^{EXPECTED}$"):
        read(dataclasses.asdict(options()))


@pytest.mark.parametrize("road", ["po reader", "po document", "tmx document"])
@pytest.mark.parametrize(
    ("projection", "source"),
    [
        (None, "Hi %s"),
        (options(), "Hi {PAVIX_P1}"),
        (options(runtime_placeholders=False, inline_placeholders=False), "Hi %s"),
        (options(placeholder_syntaxes=["python-brace"]), "Hi %s"),
    ],
)
def test_the_record_decides_what_is_projected(files, road, projection, source):
    assert sources(readers(files)[road](projection)) == [source]


CODED_TMX = TMX.replace(
    "<seg>Hi %s</seg>", '<seg>Hi <bpt i="1">&lt;b&gt;</bpt>%s<ept i="1">&lt;/b&gt;</ept></seg>'
)


@pytest.mark.parametrize(
    ("runtime", "inline"), [(True, False), (False, True), (True, True), (False, False)]
)
def test_each_switch_is_read_from_its_own_field(tmp_path, runtime, inline):
    # A unit with inline codes around a runtime placeholder tells the two switches apart; the
    # placeholder engine's own function, given them as keywords, is the judge. Both the
    # native-format readers and the core projection read the record.
    path = tmp_path / "coded.tmx"
    path.write_text(CODED_TMX, encoding="utf-8")

    def read(projection):
        return native._materialize_interchange_projected(
            str(path), "tmx", None, None, None, "full", projection
        ).data

    (unit,) = read(None).values()
    expected = placeholders.project_data(
        unit, runtime_placeholders=runtime, inline_placeholders=inline
    )
    record = options(runtime_placeholders=runtime, inline_placeholders=inline)
    (read_projected,) = read(record).values()
    ((_, core_projected),) = _project_batch([("a", unit)], record, TagSyntax.TMX_14)
    assert read_projected == expected
    assert core_projected == expected


def test_a_document_read_with_tags_fails_where_a_pass_over_its_units_fails(tmp_path):
    # The first unit's code cannot be written as DOCX markup; the second has more
    # placeholders than the engine takes. Tags are rendered after the native read, so with
    # include_tags the native road leaves the file to the unit-by-unit pass, which meets
    # the first unit's failure first, as the stream does.
    crowded = TMX.replace('tuid="a"', 'tuid="b"').replace("Hi %s", "Hi " + "%s" * 5000)
    body = crowded[crowded.index("<tu ") : crowded.index("</body>")]
    path = tmp_path / "failing.tmx"
    path.write_text(CODED_TMX.replace("</body>", body + "</body>"), encoding="utf-8")
    switches = dict(include_tags=True, tag_syntax=TagSyntax.DOCX)
    with pytest.raises(TagIntegrityError, match="cannot be represented as docx"):
        dict(importers.stream_tmx(str(path), **switches).data)
    with pytest.raises(TagIntegrityError, match="cannot be represented as docx"):
        importers.import_tmx(str(path), **switches)
