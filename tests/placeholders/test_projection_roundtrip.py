import re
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


# Syntaxes whose keyless placeholders can name their argument ("%2$s", "{1}").
NUMBERED = {"c-printf", "objective-c-printf", "cxx-printf", "java-formatter", "php-printf"}
NUMBERED |= {"ruby-format", "perl-printf", "tcl-printf", "python-brace", "cxx-std-format"}
NUMBERED |= {"rust-format"}


@settings(max_examples=200, deadline=None)
@given(texts, SYNTAXES)
def test_translated_target_keeping_every_token_resolves(text, syntaxes):
    # A translator returns the projected source as plain text with the tokens reordered.
    projected = project_data(Data(text), syntaxes=syntaxes)
    entries = list(projected.tags.source_tag_map.values()) if projected.tags else []
    tokens = [entry.attributes["pavix.placeholder.token"] for entry in entries]
    translated = "« " + " ".join(reversed(tokens)) + " »"
    unit = Data(projected.source, tags=projected.tags, targets={"fr": TargetData(translated)})
    keyless = [e for e in entries if e.attributes["pavix.placeholder.key"].startswith("@")]
    try:
        resolved = resolve_data(unit).targets["fr"].text
    except ValueError as error:
        # Refused only where a moved keyless placeholder cannot name its argument.
        assert "cannot name it" in str(error)
        assert any(e.attributes["pavix.placeholder.syntax"] not in NUMBERED for e in keyless)
        return
    # A moved keyless placeholder may name its argument ("%2$s", "{1}", "~1@*~a"): the number
    # written must be the one its place in the source gave it.
    pieces = []
    for entry in reversed(entries):
        original = entry.original_text
        key = entry.attributes["pavix.placeholder.key"]
        if original[:1] == "~" and key.startswith("@"):
            # A Lisp directive is numbered by a goto before it, unless a directive beside it
            # moves the arguments (then refused: lisp is not counted among NUMBERED).
            pieces.append(f"(?:~{int(key[1:])}@\\*)?" + re.escape(original))
        elif original[:1] in "%{" and key.startswith("@"):
            number = int(key[1:]) + (1 if original[0] == "%" else 0)
            suffix = "\\$" if original[0] == "%" else ""
            pieces.append(
                re.escape(original[0]) + f"(?:{number}{suffix})?" + re.escape(original[1:])
            )
        else:
            pieces.append(re.escape(original))
    assert re.fullmatch("« " + " ".join(pieces) + " »", resolved), resolved


def test_units_project_and_resolve_on_many_threads():
    units = [Data(f"Item {i}: %s of {{name}} at ${{total}}", target=f"%s {i}") for i in range(400)]

    def round_trip(unit):
        return resolve_data(project_data(unit))

    expected = [round_trip(unit) for unit in units]
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(round_trip, units)) == expected
