"""The internal engine timer that the detection benchmark uses."""

import pytest

from pavix import _nativeformat


@pytest.mark.parametrize(
    ("texts", "syntaxes", "count"),
    [
        (["Hello %s, {name} has ${total} {{items}}"], None, 4),
        (["{a} %s {b}", "no placeholder", "%s"], ["PYTHON_BRACE"], 2),
        (["Größe %d €", "%s"], None, 2),
        ([], None, 0),
    ],
)
def test_counts_occurrences(texts, syntaxes, count):
    seconds, found = _nativeformat._time_detection(texts, syntaxes)
    assert found == count and seconds >= 0


@pytest.mark.parametrize(
    ("texts", "options", "message"),
    [
        (["x"], {"syntaxes": ["python"]}, 'unknown placeholder syntax "python"'),
        (["%s %s"], {"max_occurrences": 1}, "placeholder occurrence limit 1 exceeded"),
        (["a", "abcde"], {"max_input_bytes": 4}, "placeholder input is 5 bytes; limit is 4"),
    ],
)
def test_engine_errors_are_value_errors(texts, options, message):
    with pytest.raises(ValueError) as raised:
        _nativeformat._time_detection(texts, **options)
    assert str(raised.value) == message


def test_an_error_raised_while_the_texts_are_read_travels_on():
    def texts():
        yield "%s"
        raise LookupError("the caller's own")

    with pytest.raises(LookupError, match="^the caller's own$"):
        _nativeformat._time_detection(texts())
    with pytest.raises(TypeError, match="^texts: sequence of str object expected; got int$"):
        _nativeformat._time_detection(5)
