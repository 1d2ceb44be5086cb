from pathlib import Path

import pytest


@pytest.fixture(scope="session")
def corpus_catalogues(corpus):
    paths = sorted(Path(corpus, "po").glob("*.po"))
    if not paths:
        pytest.skip("no PO catalogues in the corpus")
    return paths
