import pytest
from _public_tables import Recorder


@pytest.fixture
def record(monkeypatch):
    """Replaces ``module.name`` with a recorder for one test."""

    def install(module, name, result="result"):
        recorder = Recorder(result)
        monkeypatch.setattr(module, name, recorder)
        return recorder

    return install
