from concurrent.futures import ThreadPoolExecutor

from hypothesis import given, settings
from hypothesis import strategies as st

from pavix.data.structure import Data, TargetData
from pavix.placeholders import project_data, resolve_data

FRAGMENTS = [
    "%s",
    "%1$d",
    "%(name)s",
    "%%",
    "%5.2f",
    "%L1",
    "{}",
    "{0}",
    "{name}",
    "{0:.2f}",
    "{{x}}",
    "{{#items}}",
    "${total}",
    "$HOME",
    "~a",
    "\\(count)",
    "{PAVIX_P",
    "{PAVIX_P1}",
    "}",
    "{",
    "\x1f",
    "é",
    "日本",
]
SYNTAXES = st.sampled_from(
    [
        None,
        ["c-printf"],
        ["python-brace", "python-percent"],
        ["shell-parameter", "lisp"],
        ["swift", "mustache", "qt-arg"],
    ]
)
texts = st.lists(st.one_of(st.text(max_size=4), st.sampled_from(FRAGMENTS)), max_size=12).map(
    "".join
)


@settings(max_examples=300, deadline=None)
@given(texts, SYNTAXES)
def test_project_then_resolve_returns_the_input(text, syntaxes):
    projected = project_data(Data(text, target=text), syntaxes=syntaxes)
    resolved = resolve_data(projected)
    assert (resolved.source, resolved.target) == (text, text)


@settings(max_examples=200, deadline=None)
@given(texts, SYNTAXES)
def test_translated_target_keeping_every_token_resolves(text, syntaxes):
    # A translator returns the projected source as plain text with the tokens reordered.
    projected = project_data(Data(text), syntaxes=syntaxes)
    entries = list(projected.tags.source_tag_map.values()) if projected.tags else []
    tokens = [entry.attributes["pavix.placeholder.token"] for entry in entries]
    translated = "« " + " ".join(reversed(tokens)) + " »"
    unit = Data(projected.source, tags=projected.tags, targets={"fr": TargetData(translated)})
    resolved = resolve_data(unit).targets["fr"].text
    originals = [entry.original_text for entry in entries]
    assert resolved == "« " + " ".join(reversed(originals)) + " »"


def test_units_project_and_resolve_on_many_threads():
    units = [Data(f"Item {i}: %s of {{name}} at ${{total}}", target=f"%s {i}") for i in range(400)]

    def round_trip(unit):
        return resolve_data(project_data(unit))

    expected = [round_trip(unit) for unit in units]
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(round_trip, units)) == expected
