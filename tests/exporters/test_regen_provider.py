"""The translations a regeneration writes, asked for by unit id: the unit found, projected for
export and its target for a locale chosen, with the tally of applied texts and missed keys.
The pure-Python target choice and export projection are the oracles."""

import logging

import openpyxl
import pytest

import pavix.parse
import pavix.parse.write.regen as regen
from pavix._formats._shared.regeneration import _UnitProvider
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.data.targets import target_text
from pavix.export_projection import prepare_export_data

CSV_WITH_CODES = "id,en,pl\r\na,%d files,%d pliki\r\n"


def _streamed(units, events):
    def items():
        try:
            for unit_id, unit in units:
                events.append(unit_id)
                yield unit_id, unit
        finally:
            events.append("closed")

    return StreamingStructure("en", "pl", items())


def _targets(**texts):
    return {locale: TargetData(text) for locale, text in texts.items()}


@pytest.mark.parametrize(
    ("targets", "legacy", "locale", "expected"),
    [
        (_targets(pl="po polsku"), None, "pl", "po polsku"),
        # The document's locale is "pl": its legacy target does not speak for "de".
        (_targets(pl="po polsku"), "legacy", "de", None),
        ({}, "legacy", "pl", "legacy"),  # no entry: the legacy target
        (_targets(pl="po polsku"), None, "de", None),
        (_targets(pl="po polsku"), "legacy", None, "legacy"),  # no locale: legacy first
        (_targets(pl="po polsku"), None, None, "po polsku"),  # then the only entry
        (_targets(pl="po polsku", de="auf Deutsch"), "legacy", None, "legacy"),
        ({}, "", "pl", ""),  # an empty translation is still a translation
        ({}, None, "pl", None),
    ],
)
def test_replacement_is_the_selected_target(targets, legacy, locale, expected):
    unit = Data("source", target=legacy, targets=targets)
    units = _UnitProvider(BaseStructure("en", "pl", {"a": unit}), resolve_placeholders=True)
    oracle = target_text(unit, locale, document_locale="pl")
    assert units.replacement("a", locale) == expected == oracle
    assert (units.applied, units.missed) == (int(expected is not None), 0)


def test_no_locale_and_translations_of_several_locales_is_refused():
    # Nothing says which of the two to write: the unit is refused, not written untranslated.
    unit = Data("source", targets=_targets(pl="po polsku", de="auf Deutsch"))
    units = _UnitProvider(BaseStructure("en", "pl", {"a": unit}), resolve_placeholders=True)
    with pytest.raises(ValueError, match='^unit "a" holds translations for "pl" and "de" and '):
        units.replacement("a", None)
    assert target_text(unit, None) is None  # asked about, the unit has no one translation


@pytest.mark.parametrize("streaming", [False, True])
def test_tally_counts_applied_texts_and_missed_keys(streaming):
    units = {"a": Data("a", target="A"), "b": Data("b"), "c": Data("c", target="C")}
    document = _streamed(units.items(), []) if streaming else BaseStructure("en", "pl", units)
    provider = _UnitProvider(document, resolve_placeholders=True)
    answers = [provider.replacement(key, "pl") for key in ("a", "a", "b", "missing", "c", "a")]
    # The stream is spent looking for "missing": "c", read last, is still answered, "a" is not.
    assert answers == ["A", "A", None, None, "C", None if streaming else "A"]
    assert (provider.applied, provider.missed) == ((3, 2) if streaming else (4, 1))


@pytest.mark.parametrize("streaming", [False, True])
@pytest.mark.parametrize("resolve", [True, False])
def test_units_are_projected_for_export(tmp_path, streaming, resolve):
    original = tmp_path / "in.csv"
    original.write_text(CSV_WITH_CODES, encoding="utf-8")
    document = pavix.parse.csv(str(original))
    unit = document.data["a"]
    expected = target_text(prepare_export_data(unit, resolve_placeholders=resolve), "pl")
    assert expected == ("%d pliki" if resolve else "{PAVIX_P1} pliki")
    if streaming:
        document = _streamed(document.data.items(), [])
    with _UnitProvider(document, resolve_placeholders=resolve) as units:
        assert units.replacement("a", "pl") == expected
        assert units.get("a") == prepare_export_data(unit, resolve_placeholders=resolve)


def test_stream_is_closed_at_its_end_on_exit_and_when_dropped():
    units = [(key, Data(key, target=key.upper())) for key in ("a", "b", "c")]

    events = []
    with _UnitProvider(_streamed(units, events), resolve_placeholders=True) as provider:
        assert provider.replacement("b", "pl") == "B"
        assert events == ["a", "b"]
    assert events == ["a", "b", "closed"]

    events = []
    document = _streamed(units, events)  # holds the stream: only the provider closes it
    provider = _UnitProvider(document, resolve_placeholders=True)
    assert provider.replacement("a", None) == "A"
    del provider
    assert events == ["a", "closed"]

    events = []
    provider = _UnitProvider(_streamed(units, events), resolve_placeholders=True)
    assert provider.replacement("z", "pl") is None
    assert events == ["a", "b", "c", "closed"]
    assert provider.replacement("c", "pl") == "C"  # the last unit read stays answerable


@pytest.mark.parametrize("streaming", [False, True])
@pytest.mark.parametrize(
    "step",
    [
        lambda units: units.get("a"),
        lambda units: units.replacement("b", "pl"),
        lambda units: units.first_translated("pl"),
        lambda units: units.watch_placement(("pl",)),
        lambda units: units.first_unplaced(),
    ],
    ids=["get", "replacement", "first_translated", "watch_placement", "first_unplaced"],
)
def test_a_closed_provider_refuses_every_step(streaming, step):
    # A rewrite between two steps must not take a close for the end of the document and
    # write the original untranslated.
    units = {"a": Data("a", target="A"), "b": Data("b", target="B")}
    events = []
    document = _streamed(units.items(), events) if streaming else BaseStructure("en", "pl", units)
    provider = _UnitProvider(document, resolve_placeholders=True)
    provider.watch_placement(("pl",))
    assert provider.replacement("a", "pl") == "A"
    provider.close()
    with pytest.raises(ValueError, match="^the units of the regeneration are closed$"):
        step(provider)
    provider.close()  # closing again is no error
    assert (provider.applied, provider.missed) == (1, 0)
    assert events == (["a", "closed"] if streaming else [])


@pytest.mark.parametrize(
    ("make", "error", "message"),
    [
        (
            lambda: _UnitProvider(BaseStructure("en", "pl", {}), resolve_placeholders=1),
            TypeError,
            "^bool object expected; got int$",
        ),
        (
            lambda: _UnitProvider(
                BaseStructure("en", "pl", {"a": Data("a")}), resolve_placeholders=True
            ).replacement("a", 5),
            TypeError,
            "^str or None object expected; got int$",
        ),
        (
            lambda: _UnitProvider(
                BaseStructure("en", "pl", {"a": "not a unit"}), resolve_placeholders=True
            ).get("a"),
            TypeError,
            "^pavix.data.structure.Data object expected; got str$",
        ),
        (
            lambda: _UnitProvider(
                BaseStructure("en", "pl", {"a": Data("a", targets={"pl": "bare text"})}),
                resolve_placeholders=True,
            ).get("a"),
            TypeError,
            "^pavix.data.structure.TargetData object expected; got str$",
        ),
        (
            lambda: _UnitProvider(
                StreamingStructure("en", "pl", iter([("a",)])), resolve_placeholders=True
            ).get("a"),
            ValueError,
            r"^not enough values to unpack \(expected 2, got 1\)$",
        ),
        (
            lambda: _UnitProvider(
                StreamingStructure("en", "pl", iter([("a", 1, 2)])), resolve_placeholders=True
            ).get("a"),
            ValueError,
            r"^too many values to unpack \(expected 2\)$",
        ),
        (
            lambda: _UnitProvider(
                StreamingStructure("en", "pl", iter([7])), resolve_placeholders=True
            ).get("a"),
            TypeError,
            "^cannot unpack non-iterable int object$",
        ),
    ],
)
def test_errors_are_those_of_the_python_calls(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_xlsx_rewrite_asks_every_target_column_and_logs_the_tally(tmp_path, caplog):
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    for row in (["id", "en", "de", "fr"], ["a", "Hello", "", ""], ["gone", "Bye", "", ""]):
        book.active.append(row)
    book.save(original)
    units = {"a": Data("Hello", targets=_targets(de="Hallo", fr="Bonjour"))}
    with caplog.at_level(logging.INFO, logger="pavix.exporters.regen"):
        document = BaseStructure("en", None, units, target_locales=("de", "fr"))
        regen.xlsx(document, original, tmp_path / "out.xlsx")
    rows = [
        [cell.value for cell in row] for row in openpyxl.load_workbook(tmp_path / "out.xlsx").active
    ]
    assert rows[1:] == [["a", "Hello", "Hallo", "Bonjour"], ["gone", "Bye", None, None]]
    # Each target column of a row asks once: two texts applied, two misses for "gone".
    assert "XLSX regeneration: 2 units applied, 2 keys never met" in caplog.text
