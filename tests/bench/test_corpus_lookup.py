"""The corpus lookup the benchmarks and the tests share."""

import corpus_lookup
import pytest


@pytest.mark.parametrize(
    ("layout", "start", "expected"),
    [
        # A clone beside the shared folder: <root>/main and <root>/shared/corpus.
        (["shared/corpus", "main/bench"], "main/bench/x.py", "shared/corpus"),
        # A worktree two levels deeper finds the same folder.
        (["shared/corpus", "wt/name/bench"], "wt/name/bench/x.py", "shared/corpus"),
        # The nearest one wins.
        (
            ["shared/corpus", "wt/shared/corpus", "wt/name/bench"],
            "wt/name/bench/x.py",
            "wt/shared/corpus",
        ),
        (["main/bench"], "main/bench/x.py", None),
    ],
)
def test_corpus_is_found_upwards(tmp_path, monkeypatch, layout, start, expected):
    monkeypatch.delenv(corpus_lookup.ENVIRONMENT_VARIABLE, raising=False)
    for folder in layout:
        (tmp_path / folder).mkdir(parents=True)
    if expected is None:
        # Nothing inside the layout; a folder above the temporary one may still hold a corpus
        # (a temporary folder inside a checkout), which the lookup rightly finds.
        above = [folder / "shared/corpus" for folder in tmp_path.resolve().parents]
        above = [corpus for corpus in above if corpus.is_dir()]
        if above:
            assert corpus_lookup.corpus_dir(tmp_path / start) == above[0]
        else:
            with pytest.raises(FileNotFoundError, match="^no shared/corpus folder above "):
                corpus_lookup.corpus_dir(tmp_path / start)
    else:
        assert corpus_lookup.corpus_dir(tmp_path / start) == tmp_path / expected


def test_environment_variable_names_the_corpus(tmp_path, monkeypatch):
    (tmp_path / "shared/corpus").mkdir(parents=True)
    (tmp_path / "elsewhere").mkdir()
    monkeypatch.setenv(corpus_lookup.ENVIRONMENT_VARIABLE, str(tmp_path / "elsewhere"))
    assert corpus_lookup.corpus_dir(tmp_path / "main/x.py") == tmp_path / "elsewhere"
    monkeypatch.setenv(corpus_lookup.ENVIRONMENT_VARIABLE, str(tmp_path / "missing"))
    with pytest.raises(FileNotFoundError, match="names no folder"):
        corpus_lookup.corpus_dir(tmp_path / "main/x.py")


def test_the_shared_fixture_finds_the_real_corpus(corpus):
    assert (corpus / "po").is_dir()
