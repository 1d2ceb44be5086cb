import importlib.util
import sys
import types
from pathlib import Path

import pytest

# The benchmarks and the tests find the corpus the same way.
_spec = importlib.util.spec_from_file_location(
    "_pavix_bench_corpus", Path(__file__).resolve().parents[1] / "bench" / "_corpus.py"
)
corpus_lookup = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(corpus_lookup)


@pytest.fixture(scope="session")
def corpus():
    """The shared corpus folder (po/, tmx/, xliff/); the test is skipped without one."""
    try:
        return corpus_lookup.corpus_dir()
    except FileNotFoundError as error:
        pytest.skip(str(error))


@pytest.fixture
def fake_module(monkeypatch):
    """Installs a stand-in module under a dotted name for one test."""

    def install(name, **attributes):
        module = types.ModuleType(name)
        for key, value in attributes.items():
            setattr(module, key, value)
        monkeypatch.setitem(sys.modules, name, module)
        return module

    return install
