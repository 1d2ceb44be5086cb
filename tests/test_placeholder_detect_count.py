"""The internal detection counter that the benchmark uses."""

import pytest

from pavix import _nativeformat


@pytest.mark.parametrize(
    ("text", "syntaxes", "count"),
    [
        ("Hello %s, {name} has ${total} {{items}}", [], 4),
        ("{a} %s {b}", ["PYTHON_BRACE"], 2),
        ("Größe %d €", [], 1),
    ],
)
def test_counts_occurrences(text, syntaxes, count):
    assert _nativeformat._detect_count(text, syntaxes) == count


@pytest.mark.parametrize(
    ("text", "syntaxes", "limits", "message"),
    [
        ("x", ["python"], {}, 'unknown placeholder syntax "python"'),
        ("%s %s", [], {"max_occurrences": 1}, "placeholder occurrence limit 1 exceeded"),
        ("abcde", [], {"max_input_bytes": 4}, "placeholder input is 5 bytes; limit is 4"),
    ],
)
def test_engine_errors_are_value_errors(text, syntaxes, limits, message):
    with pytest.raises(ValueError) as raised:
        _nativeformat._detect_count(text, syntaxes, **limits)
    assert str(raised.value) == message
