import pytest
from unnamed_files import unnamed_file_sizes

from pavix._formats.json_i18n.reader import _JsonI18nIndex
from pavix.parsers.json_i18n.streaming import LocaleRoot


@pytest.mark.parametrize(
    ("flat_keys", "unique"),
    [
        (["a.b", "a.b", "a.b"], ["a.b", "a.b#2", "a.b#3"]),
        (["a", "a#2", "a"], ["a", "a#2", "a#3"]),
        (["a", "a", "a#2"], ["a", "a#2", "a#2#2"]),
        (["a", "a#3", "a", "a", "a"], ["a", "a#3", "a#2", "a#4", "a#5"]),
        (["", ""], ["", "#2"]),
    ],
)
def test_unique_keys(flat_keys, unique):
    with _JsonI18nIndex() as index:
        assert [index._unique_key("source", key) for key in flat_keys] == unique
        # Another scope numbers on its own.
        assert [index._unique_key("target:de", key) for key in flat_keys] == unique


def test_next_suffix_counts_per_scope_and_key():
    with _JsonI18nIndex() as index:
        assert [index._next_suffix("s", "k") for _ in range(3)] == [2, 3, 4]
        assert index._next_suffix("s", "other") == 2
        assert index._next_suffix("t", "k") == 2


def test_source_and_targets_meet_by_occurrence(write_json):
    source = write_json('{"a": {"b": "1"}, "a.b": "2", "a": {"b": "3"}}')
    de = write_json('{"a.b": "d1", "a": {"b": "d2"}, "x": "unused"}')
    fr = write_json('{"a": {"b": "f1"}}')
    with _JsonI18nIndex() as index:
        index.add_target_file("de", de)
        index.add_target_file("fr", fr)
        triples = list(index.iter_source_file(source))
        assert triples == [
            ("a.b", ("a", "b"), "1"),
            ("a.b#2", ("a.b",), "2"),
            ("a.b#3", ("a", "b"), "3"),
        ]
        assert index.targets_for("a.b") == {"de": "d1", "fr": "f1"}
        assert index.targets_for("a.b#2") == {"de": "d2"}
        assert index.targets_for("a.b#3") == {}
        assert index.targets_for("missing") == {}
        # Target numbering is dropped once loaded: the source scope starts afresh.
        assert index._unique_key("target:de", "a.b") == "a.b"


def test_multilingual_targets_and_source(write_json):
    path = write_json(
        '{"en": {"t": "Hi", "t": "Hi2"}, "de": {"t": "Hallo"}, "fr": {"t": "Salut", "t": "Salut2"}}'
    )
    roots = (LocaleRoot("de", "de", 1), LocaleRoot("fr", "fr", 1))
    with _JsonI18nIndex() as index:
        index.add_multilingual_targets(path, roots)
        source = list(index.iter_multilingual_source(path, LocaleRoot("en", "en", 1)))
        assert source == [("t", ("t",), "Hi"), ("t#2", ("t",), "Hi2")]
        assert index.targets_for("t") == {"de": "Hallo", "fr": "Salut"}
        assert index.targets_for("t#2") == {"fr": "Salut2"}


def test_the_index_has_no_name_and_is_freed_on_exit_and_error(write_json):
    before = set(unnamed_file_sizes())
    with _JsonI18nIndex() as index:
        index.add_target_file("de", write_json('{"k": "' + "v" * 1000 + '"}'))
    assert set(unnamed_file_sizes()) - before == set()

    with pytest.raises(TypeError, match="translation root"):
        with _JsonI18nIndex() as index:
            index.add_target_file("de", write_json("[]"))
    assert set(unnamed_file_sizes()) - before == set()


def test_source_iteration_is_lazy(write_json, tmp_path):
    with _JsonI18nIndex() as index:
        leaves = index.iter_source_file(str(tmp_path / "missing.json"))
        with pytest.raises(FileNotFoundError):
            next(leaves)
