"""Construction, lookup and navigation of the document facade, and its kept-current order."""

import pytest

from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.logic import Pavix


def test_the_facade_holds_the_document_by_reference(document):
    facade = Pavix(document)
    assert facade.document is document
    assert facade.unit("open") is document.data["open"]
    assert facade.regen is not None


@pytest.mark.parametrize("value", [None, {}, "doc"])
def test_only_a_document_is_accepted(document, value):
    with pytest.raises(TypeError):
        Pavix(value)
    facade = Pavix(document)
    with pytest.raises(TypeError):
        facade.document = value
    with pytest.raises(AttributeError):
        del facade.document


def test_a_streaming_document_is_refused():
    streaming = StreamingStructure(source_locale="en", target_locale=None, items=iter(()))
    with pytest.raises(TypeError):
        Pavix(streaming)


def test_from_document_builds_through_the_class_it_is_called_on(document):
    class Custom(Pavix):
        pass

    assert type(Custom.from_document(document)) is Custom

    class NotAFacade(Pavix):
        def __new__(cls, document):
            return object()

    with pytest.raises(TypeError):
        NotAFacade.from_document(document)


def test_lookup(document):
    facade = Pavix(document)
    assert facade.target("open", "de").text == "Öffnen"
    assert facade.target("open", "fr") is None
    assert facade.target("save", "de") is None  # the legacy target is not read
    copy = facade.targets("open")
    copy.pop("de")
    assert "de" in document.data["open"].targets
    facade.targets("open")["de"].text = "Aufmachen"
    assert document.data["open"].targets["de"].text == "Aufmachen"
    for call in (facade.unit, facade.targets, lambda unit_id: facade.target(unit_id, "de")):
        with pytest.raises(KeyError):
            call("missing")


def test_iteration_and_plurals(document):
    facade = Pavix(document)
    assert [unit_id for unit_id, _ in facade.all()] == ["open", "files", "close", "save"]
    assert [unit_id for unit_id, _ in facade.plurals()] == ["files"]
    assert list(Pavix(BaseStructure(source_locale="en", target_locale=None, data={})).all()) == []


def test_changing_the_number_of_units_while_iterating_fails(document):
    facade = Pavix(document)
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        for unit_id, _ in facade.all():
            document.data[unit_id + "!"] = Data(source="x")


@pytest.mark.parametrize(
    ("unit_id", "previous", "following"),
    [
        ("open", None, "files"),
        ("files", "open", "close"),
        ("save", "close", None),
        ("missing", None, None),
    ],
)
def test_navigation(document, unit_id, previous, following):
    facade = Pavix(document)
    before, after = facade.previous(unit_id), facade.next(unit_id)
    assert (before and before[0]) == previous
    assert (after and after[0]) == following
    if before:
        assert before[1] is document.data[previous]


def test_a_single_unit_has_no_neighbours():
    facade = Pavix(
        BaseStructure(source_locale="en", target_locale=None, data={"a": Data(source="A")})
    )
    assert facade.previous("a") is None and facade.next("a") is None
    assert Pavix(BaseStructure(source_locale="en", target_locale=None, data={})).ids() == []


@pytest.mark.parametrize(
    "change",
    [
        lambda data: data.update(late=Data(source="Late")),
        lambda data: data.pop("files"),
        lambda data: [data.update({key: data.pop(key)}) for key in ["open", "files"]],
    ],
    ids=["insert", "remove", "reorder"],
)
def test_a_changed_order_is_seen_and_drops_the_match_indexes(document, change):
    facade = Pavix(document)
    facade.ids()
    facade._source_index = {"open": ["open"]}
    change(document.data)
    assert facade.ids() == list(document.data)
    assert facade.next(facade.ids()[0])[0] == list(document.data)[1]
    assert facade._source_index is None


def test_editing_units_keeps_the_cached_order(document):
    facade = Pavix(document)
    ids = facade._ordered_ids()
    positions = facade._unit_positions()
    document.data["open"].source = "Open…"
    assert facade._ordered_ids() is ids
    assert facade._unit_positions() is positions
    returned = facade.ids()
    returned.append("x")
    assert facade.ids() == ["open", "files", "close", "save"]


def test_an_entry_that_is_no_unit_fails(document):
    document.data["bad"] = "not a unit"
    with pytest.raises(TypeError):
        list(Pavix(document).all())


def test_an_id_that_is_no_text_fails(document):
    document.data[7] = Data(source="seven")
    with pytest.raises(TypeError, match="str object expected; got int"):
        Pavix(document).ids()


@pytest.mark.parametrize("kind", ["po", "xliff"])
def test_target_of_a_bilingual_unit_is_its_translation_in_the_document_locale(corpus, kind):
    """polib and lxml read the translations the reader keeps in each unit's single target."""
    import polib
    from lxml import etree

    from pavix.importers import import_po, import_xliff

    if kind == "po":
        path = corpus / "po" / "glib20.fr.po"
        doc = import_po(str(path))
        expected = {
            e.msgid: e.msgstr
            for e in polib.pofile(str(path))
            if e.msgstr and not e.msgid_plural and e.msgctxt is None and "%" not in e.msgid
        }
    else:
        path = corpus / "xliff" / "glib20.pl.xlf"
        doc = import_xliff(str(path))
        tree = etree.parse(str(path))
        names = {"x": tree.getroot().nsmap.get(None)}
        # By trans-unit id, which the reader keeps as the unit id.
        expected = {
            u.get("id"): "".join(u.find("x:target", names).itertext())
            for u in tree.iterfind(".//x:trans-unit", names)
            if u.find("x:target", names) is not None and not u.findall(".//x:source/*", names)
        }
        # Texts without placeholders, which the reader keeps as written.
        expected = {key: text for key, text in expected.items() if not set("%{$") & set(text)}
    facade = Pavix(doc)
    checked = 0
    for unit_id, unit in doc.data.items():
        key = unit.source if kind == "po" else unit_id
        if key in expected and unit.target is not None:
            found = facade.target(unit_id, doc.target_locale)
            assert found.text == expected[key] and found.status == unit.status
            assert facade.target(unit_id, "xx") is None
            checked += 1
    assert checked > 100


def test_a_query_written_with_its_placeholders_finds_the_projected_unit(corpus):
    from pavix.importers import import_po

    doc = import_po(str(corpus / "po" / "glib20.fr.po"))
    facade = Pavix(doc)
    found = facade.fuzzy_find("%u byte", limit=3)
    assert found[0].kind == "exact" and found[0].score == 1.0
    assert found[0].translation is not None and "%u" in found[0].translation
    assert found[0].can_apply and "{PAVIX" not in found[0].translation
