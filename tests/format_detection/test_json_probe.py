"""The JSON document probe: which JSON texts are taken for the document dump, reading only as
far as the answer needs."""

import json

import pytest

from pavix import format_detection as fd
from pavix.format_detection import PavixInputFormat as F
from pavix.format_detection import detect_format

UNIT = '{"source": "Hi", "target": "Hallo"}'


@pytest.mark.parametrize(
    ("text", "answer"),
    [
        ('{"source_locale": "en", "data": {"u": ' + UNIT + "}}", True),
        ('{"data": {"u": ' + UNIT + '}, "source_locale": "en"}', True),
        (
            '{"a": [1, {"b": null}], "source_locale": "en", "x": 2, "data": {"u": ' + UNIT + "}}",
            True,
        ),
        ('{"source_locale": "en", "data": {}}', True),
        ('{"source_locale": null, "data": {"u": ' + UNIT + "}}", False),
        ('{"source_locale": 3, "data": {}}', False),
        ('{"source_locale": {}, "data": {}}', False),
        ('["source_locale", "data"]', False),
        ('"text"', False),
        ("{}", False),
        ('{"source_locale": "en"}', False),
        ('{"source_locale": "en", "data": {"u": {"target": "x"}, "v": ' + UNIT + "}}", False),
        ('{"source_locale": "en", "data": {"u": {"source": null}}}', False),
        ('{"source_locale": "en", "data": {"u": {"source": 1}}}', False),
        ('{"source_locale": "en", "data": {"u": {}}}', False),
        # Reading stops at the first unit's string source: what follows is never read.
        ('{"source_locale": "en", "data": {"u": {"source": "a", ]]] broken', True),
        ('{"source_locale": "en", "data": {"u": {"x": ]]] "source": "a"}}}', False),
        # With "data" first the whole data object is checked.
        ('{"data": {"u": ' + UNIT + ', "v": [1,]}, "source_locale": "en"}', False),
        ('{"source_locale": "en", "data": {}} trailing garbage', True),
        ('{"\\u0073ource_locale": "en", "data": {}}', True),
        ('{"' + "k" * 255 + '": 1, "source_locale": "en", "data": {}}', True),
        ('{"source_locale": "' + "\x01" * 300 + '", "data": {}}', True),
        ('{"source_locale": "\x01", "data": {}}', False),
        ('{"source_locale": "\\q", "data": {}}', False),
        ('{"n": 0x10, "m": nope, "source_locale": "en", "data": {}}', True),
        ('{"a": 1,, "source_locale": "en", "data": {}}', False),
        ('{"x": {"a": 1,}, "source_locale": "en", "data": {}}', False),
        ('{"a": [1, 2,], "source_locale": "en", "data": {}}', False),
        ('{"source_locale": "de", "source_locale": 1, "data": {}}', False),
    ],
)
def test_document_probe(text, answer):
    assert fd._is_pavix_json_bytes(text.encode()) is answer


def _nested(levels: int) -> str:
    # A value `levels` levels below the top-level object: member values sit at depth 1.
    return (
        '{"deep": '
        + "[" * (levels - 1)
        + "0"
        + "]" * (levels - 1)
        + (', "source_locale": "en", "data": {}}')
    )


def test_nesting_limit():
    limit = fd._JSON_PROBE_MAX_DEPTH
    assert fd._is_pavix_json_bytes(_nested(limit).encode()) is True
    assert fd._is_pavix_json_bytes(_nested(limit + 1).encode()) is False


def test_non_finite_numbers_of_the_dump_pass():
    # The dump writes NaN, Infinity and -Infinity as bare words (as json.dumps does).
    text = json.dumps(
        {
            "source_locale": "en",
            "data": {"u": {"score": float("nan"), "source": "x"}},
            "m": [float("inf"), float("-inf")],
        }
    )
    assert "NaN" in text and "-Infinity" in text
    assert fd._is_pavix_json_bytes(text.encode()) is True
    first = json.dumps({"m": float("nan"), "source_locale": "en", "data": {}})
    assert fd._is_pavix_json_bytes(first.encode()) is True


@pytest.mark.parametrize(
    ("content", "expected"),
    [
        (b'\xef\xbb\xbf{"source_locale": "en", "data": {}}', F.PAVIX_JSON),
        (b'{"source_locale": "en", "data": {"\xff": {}}}', F.JSON_I18N),
        (b'{"source_locale": "en", "data": {}}', F.PAVIX_JSON),
    ],
)
def test_json_files(tmp_path, content, expected):
    path = tmp_path / "doc.json"
    path.write_bytes(content)
    assert detect_format(path) is expected


def test_large_dump_is_decided_from_its_head(tmp_path):
    # The answer comes after the first unit; a broken tail far away is never read.
    units = ", ".join(f'"u{i}": {{"source": "text {i}"}}' for i in range(200000))
    path = tmp_path / "big.json"
    path.write_text('{"source_locale": "en", "data": {' + units + ", BROKEN")
    assert detect_format(path) is F.PAVIX_JSON
