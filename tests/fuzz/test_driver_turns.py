"""The fuzz drivers' shared loop gives every property its turn before any gets a second one,
so a short campaign reaches the last callables in alphabetical order too."""

import importlib.util
import sys
from pathlib import Path

import pytest
from hypothesis import strategies as st

_DRIVER = Path(__file__).resolve().parents[2] / "fuzz" / "_driver.py"


@pytest.fixture
def driver(monkeypatch):
    spec = importlib.util.spec_from_file_location("pavix_fuzz_driver", _DRIVER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    # The process-wide settings a campaign makes are not the test's to make.
    monkeypatch.setattr(module.faulthandler, "enable", lambda: None)
    monkeypatch.setattr(module.sys, "setrecursionlimit", lambda limit: None)
    return module


@pytest.mark.parametrize("turns", [1, 3])
def test_every_property_runs_before_any_runs_again(driver, monkeypatch, capsys, turns):
    calls = []
    names = [f"property_{letter}" for letter in "abcdefgh"]

    def recording(name):
        return (st.binary(max_size=8),), lambda data: calls.append(name)

    # The clock advances one second per example, so the budget counts examples.
    monkeypatch.setattr(driver, "_now", lambda: float(len(calls)))
    budget = turns * len(names) * driver.EXAMPLES_PER_TURN
    monkeypatch.setattr(sys, "argv", ["driver", "--minutes", str(budget / 60)])

    assert driver.run({name: recording(name) for name in names}) == 0

    counts = {name: calls.count(name) for name in names}
    assert counts == dict.fromkeys(names, turns * driver.EXAMPLES_PER_TURN)
    # The first turn visits the properties in their given order, one whole turn each.
    first_round = calls[: len(names) * driver.EXAMPLES_PER_TURN]
    assert list(dict.fromkeys(first_round)) == names
    assert all(
        first_round[i * driver.EXAMPLES_PER_TURN : (i + 1) * driver.EXAMPLES_PER_TURN]
        == [name] * driver.EXAMPLES_PER_TURN
        for i, name in enumerate(names)
    )
    assert f"executions: {budget} " in capsys.readouterr().out


def test_what_a_driver_prepares_is_its_last_input(driver, monkeypatch, tmp_path):
    # A crash before the first example is shown with what the driver was doing.
    last = tmp_path / "last-input"
    last.write_text("an earlier run's example")
    monkeypatch.setenv("PAVIX_FUZZ_LAST_INPUT", str(last))
    driver.record_preparation("making the files")
    assert last.read_text() == "preparing: 'making the files'"
