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

# The corpus's folders of PO catalogues, each split into this many shards that parallel test
# workers share, as (folder, shard, shards).
PO_GROUPS = [
    ("po", 1),
    ("peers/po/babel", 1),
    ("peers/po/django", 8),
    ("peers/po/gh-symfony-translation", 1),
    ("peers/po/polib", 1),
    ("peers/po/sphinx", 2),
]
PO_SHARDS = [(group, shard, count) for group, count in PO_GROUPS for shard in range(count)]
