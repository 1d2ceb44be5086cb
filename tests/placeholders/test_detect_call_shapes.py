"""detect(text), the call made once per catalogue string, against the same call written with
an option or a keyword: the same records, the same errors, the same classes looked up."""

import pytest

import pavix.placeholders
from pavix.placeholders import detect


class Text(str):
    pass


TEXTS = [
    "",
    "no placeholders",
    "Hi %s, {name}",
    "Grüße %1$s and %2$d",
    "%(count)d of {0} $HOME {{x}} %%",
    Text("Hi %s"),
    # Long enough for the scan to run without the interpreter lock.
    "x" * 5000 + "%s {name}",
    # More occurrences than a call keeps room for, then a short text again.
    "%s {0} " * 100,
    "Hi %s",
]


@pytest.mark.parametrize("text", TEXTS)
def test_one_positional_text_gives_what_every_other_call_shape_gives(text):
    found = detect(text)
    assert type(found) is tuple
    assert found == detect(text, None) == detect(text=text) == detect(text, auto_detect=True)


def outcome(call):
    try:
        return call()
    except Exception as error:  # noqa: BLE001 - the error itself is compared
        return type(error), str(error)


@pytest.mark.parametrize(
    "argument",
    [
        None,
        3,
        b"%s",
        "lone \ud800 surrogate %s",
        # Limits of the engine: its errors come out as from any other call.
        "%s" * 4097,
        "{" + "a" * 70000 + "}",
    ],
)
def test_one_positional_argument_fails_as_every_other_call_shape_fails(argument):
    expected = outcome(lambda: detect(argument, None))
    assert isinstance(expected, tuple) and issubclass(expected[0], Exception)
    assert outcome(lambda: detect(argument)) == expected == outcome(lambda: detect(text=argument))


ENUMERATIONS = ["PlaceholderSyntax", "PlaceholderRole", "PlaceholderValueType"]


@pytest.mark.parametrize("name", ENUMERATIONS)
def test_a_replaced_enumeration_is_asked_for_its_members_at_the_next_call(monkeypatch, name):
    original = getattr(pavix.placeholders, name)
    expected = detect("Hi %s, {name}")
    asked = []

    def members(value):
        asked.append(value)
        return original(value)

    monkeypatch.setattr(pavix.placeholders, name, members)
    assert detect("Hi %s, {name}") == expected
    assert asked == [member.value for member in original]
    # Asked once per class, not per call.
    assert detect("Hi %s, {name}") == expected
    assert len(asked) == len(original)
    monkeypatch.undo()
    assert detect("Hi %s, {name}") == expected
    assert len(asked) == len(original)


@pytest.mark.parametrize("name", [*ENUMERATIONS, "PlaceholderOccurrence"])
def test_a_removed_class_is_missed_at_the_next_call(monkeypatch, name):
    detect("Hi %s")
    monkeypatch.delattr(pavix.placeholders, name)
    with pytest.raises(AttributeError, match=name):
        detect("Hi %s")


def test_a_replaced_record_class_is_called_once_per_occurrence_even_when_it_raises(monkeypatch):
    calls = []

    def refuse(*fields):
        calls.append(fields)
        raise ValueError("refused")

    detect("Hi %s")
    monkeypatch.setattr(pavix.placeholders, "PlaceholderOccurrence", refuse)
    with pytest.raises(ValueError, match="^refused$"):
        detect("Hi %s and %d")
    assert len(calls) == 1


@pytest.mark.parametrize("name", ENUMERATIONS)
def test_an_enumeration_that_cannot_give_its_members_fails_every_call(monkeypatch, name):
    def refuse(value):
        raise LookupError(f"no member {value}")

    detect("Hi %s, {name}")
    monkeypatch.setattr(pavix.placeholders, name, refuse)
    for _ in range(2):
        with pytest.raises(LookupError, match="^no member "):
            detect("Hi %s, {name}")
