import importlib
import sys

import pytest

from pavix import _accelerators


@pytest.mark.parametrize(
    ("value", "code"),
    [
        ("approved", 1),
        ("signed-off", 1),
        ("final", 1),
        ("reviewed", 2),
        ("review", 2),
        ("translated", 3),
        ("complete", 3),
        ("new", 4),
        ("draft", 5),
        ("notapproved", 5),
        ("not-approved", 5),
        ("unapproved", 5),
        ("rejected", 6),
        ("APPROVED", 0),
        ("Draft", 0),
        (" new", 0),
        ("new ", 0),
        ("", 0),
        ("unknown", 0),
        ("approved\x00", 0),
        ("\ud800", 0),
    ],
)
def test_status_codes(value, code):
    assert _accelerators.STATUS_CODE(value) == code
    assert _accelerators.classify_status(value) == code


def test_classifier_takes_text_only():
    with pytest.raises(TypeError, match="^str object expected; got bytes$"):
        _accelerators.STATUS_CODE(b"new")


@pytest.mark.parametrize(
    ("value", "enabled"),
    [
        ("1", True),
        ("on", True),
        ("TRUE", True),
        ("Yes", True),
        ("oN", True),
        ("0", False),
        ("false", False),
        ("enabled", False),
        (" 1", False),
        ("1 ", False),
        ("", False),
        (None, False),
    ],
)
def test_switch(monkeypatch, value, enabled):
    if value is None:
        monkeypatch.delenv("PAVIX_ENABLE_NUMBA", raising=False)
    else:
        monkeypatch.setenv("PAVIX_ENABLE_NUMBA", value)
    assert _accelerators.numba_enabled() is enabled
    assert (_accelerators._compile_status_classifier() is not None) is enabled


class _ImportRecorder:
    """A finder first in the import path that notes every top-level module looked for."""

    def __init__(self):
        self.names = []

    def find_spec(self, name, path=None, target=None):
        self.names.append(name.partition(".")[0])
        return None


@pytest.mark.parametrize("value", ["yes", "0"])
def test_codes_do_not_change_with_the_switch(monkeypatch, value):
    monkeypatch.setenv("PAVIX_ENABLE_NUMBA", value)
    # numba is not installed here, so its absence from sys.modules would prove nothing: every
    # attempt to import it, even one that catches the failure, is recorded instead.
    recorder = _ImportRecorder()
    monkeypatch.setattr(sys, "meta_path", [recorder, *sys.meta_path])
    monkeypatch.delitem(sys.modules, "numba", raising=False)
    module = importlib.reload(_accelerators)
    try:
        assert [module.STATUS_CODE(w) for w in ("final", "review", "complete", "x")] == [1, 2, 3, 0]
        assert "numba" not in recorder.names  # nothing is compiled at run time
    finally:
        monkeypatch.undo()
        importlib.reload(_accelerators)
