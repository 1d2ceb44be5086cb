"""The corpus lookup of the benchmarks (bench/_corpus.py), for the tests: one way to find
the shared corpus, honouring PAVIX_CORPUS."""

import importlib.util
from pathlib import Path

_spec = importlib.util.spec_from_file_location(
    "_pavix_bench_corpus", Path(__file__).resolve().parents[1] / "bench" / "_corpus.py"
)
_module = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_module)

ENVIRONMENT_VARIABLE = _module.ENVIRONMENT_VARIABLE
corpus_dir = _module.corpus_dir
