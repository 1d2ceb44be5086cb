import pytest
from _public_tables import Recorder, record_pipeline


@pytest.fixture
def record(monkeypatch):
    """Replaces ``module.name`` with a recorder for one test."""

    def install(module, name, result="result"):
        recorder = Recorder(result)
        record_pipeline(monkeypatch, module, name, recorder)
        return recorder

    return install
