"""The parallel projection: same pairs and order as the sequential reader, errors in order,
clean shut-down."""

import threading

import pytest
from tmx_files import CAT_HEADER, write_tmx

from pavix._formats.tmx import parallel
from pavix.data.structure import Data
from pavix.parsers.tmx.extraction import TmxExtractor
from pavix.parsers.tmx.parallel import TmxParallelOptions, extract_tmx_parallel
from pavix.types.content import TagSyntax

UNITS = 50_000


def unit(n):
    if n % 5 == 0:  # a complex unit: codes and properties
        return (
            f'<tu tuid="u{n}" creationdate="2024"><prop type="x-status">approved</prop>'
            f'<tuv xml:lang="en-US"><seg>Save %s file {n} <bpt i="1">&lt;b&gt;</bpt>now'
            f'<ept i="1">&lt;/b&gt;</ept></seg></tuv>'
            f'<tuv xml:lang="de-DE"><seg>Datei %s {n} <ph>{{0}}</ph></seg></tuv></tu>'
        )
    return (
        f'<tu tuid="u{n}"><tuv xml:lang="en-US"><seg>Open {{name}} number {n}</seg></tuv>'
        f'<tuv xml:lang="de-DE"><seg>Öffne {{name}} Nummer {n}</seg></tuv></tu>'
    )


@pytest.fixture(scope="module")
def big_tmx(tmp_path_factory):
    return write_tmx(
        tmp_path_factory.mktemp("tmx"), "".join(unit(n) for n in range(UNITS)), CAT_HEADER
    )


KEYWORDS = dict(include_tags=True, tag_syntax=TagSyntax.TMX_14, runtime_placeholders=False)


@pytest.fixture(scope="module")
def sequential(big_tmx):
    return list(TmxExtractor(big_tmx).extract(**KEYWORDS))


@pytest.mark.parametrize("workers", [1, 2, 8])
def test_same_pairs_in_the_same_order(big_tmx, sequential, workers):
    options = TmxParallelOptions(workers=workers, batch_units=3000)
    items = list(extract_tmx_parallel(big_tmx, options=options, **KEYWORDS))
    assert len(items) == UNITS
    assert [i for i, _ in items] == [i for i, _ in sequential]
    assert items == sequential


def pool_threads():
    return [t for t in threading.enumerate() if t.name.startswith("pavix-tmx-project")]


def test_error_in_the_third_batch_comes_after_the_first_two(big_tmx, monkeypatch):
    real = parallel._project_batch

    def failing(batch, options, source):
        if batch[0][0] == "u200":
            raise RuntimeError("projection failed")
        return real(batch, options, source)

    monkeypatch.setattr(parallel, "_project_batch", failing)
    options = TmxParallelOptions(workers=2, batch_units=100)
    seen = []
    with pytest.raises(RuntimeError, match="projection failed"):
        for unit_id, _ in extract_tmx_parallel(big_tmx, options=options):
            seen.append(unit_id)
    assert seen == [f"u{n}" for n in range(200)]
    assert pool_threads() == []


def test_early_close_shuts_everything_down(big_tmx, monkeypatch):
    extractors = []
    real_init = TmxExtractor.__init__

    def recording_init(self, *args, **kwargs):
        real_init(self, *args, **kwargs)
        extractors.append(self)

    monkeypatch.setattr(TmxExtractor, "__init__", recording_init)
    items = extract_tmx_parallel(big_tmx, options=TmxParallelOptions(workers=4, batch_units=500))
    assert next(items)[0] == "u0"
    items.close()
    assert pool_threads() == []
    assert extractors[0]._native_reader.closed


def test_nothing_happens_before_the_first_pair(tmp_path):
    items = extract_tmx_parallel(tmp_path / "missing.tmx", options=TmxParallelOptions(workers=-1))
    items.close()  # neither validated nor opened
    with pytest.raises(ValueError, match="^workers must be zero"):
        next(extract_tmx_parallel(tmp_path / "missing.tmx", options=TmxParallelOptions(-1)))


@pytest.mark.parametrize(
    ("options", "message"),
    [
        (TmxParallelOptions(workers=-1), "workers must be zero (automatic) or positive"),
        (TmxParallelOptions(workers=65), "workers must not exceed 64"),
        (TmxParallelOptions(batch_units=0), "batch_units must be at least 1"),
        (TmxParallelOptions(batch_bytes=1023), "batch_bytes must be at least 1024"),
        (TmxParallelOptions(max_pending_batches=0), "max_pending_batches must be at least 1"),
    ],
)
def test_validation(options, message):
    with pytest.raises(ValueError) as raised:
        options.validate()
    assert str(raised.value) == message


@pytest.mark.parametrize("options", [TmxParallelOptions(workers=64),
                                     TmxParallelOptions(batch_bytes=1024)])  # fmt: skip
def test_limits_are_accepted(options):
    options.validate()


@pytest.mark.parametrize(("count", "workers"), [(None, 1), (0, 1), (2, 2), (16, 4)])
def test_resolved_workers(monkeypatch, count, workers):
    monkeypatch.setattr(parallel.os, "cpu_count", lambda: count)
    assert TmxParallelOptions().resolved_workers() == workers
    assert TmxParallelOptions(workers=8).resolved_workers() == 8


def test_automatic_mode_starts_a_pool_only_for_heavy_units(tmp_path, monkeypatch):
    monkeypatch.setattr(parallel.os, "cpu_count", lambda: 4)
    started = []
    real_pool = parallel.concurrent.futures.ThreadPoolExecutor

    def recording_pool(*args, **kwargs):
        started.append(kwargs)
        return real_pool(*args, **kwargs)

    monkeypatch.setattr(parallel.concurrent.futures, "ThreadPoolExecutor", recording_pool)

    def body(length):
        return "".join(
            f'<tu><tuv xml:lang="en"><seg>{"a" * length}</seg></tuv></tu>' for _ in range(16)
        )

    light = write_tmx(tmp_path, body(1023), name="light.tmx")
    heavy = write_tmx(tmp_path, body(1024), name="heavy.tmx")
    assert len(list(extract_tmx_parallel(light))) == 16 and started == []
    assert len(list(extract_tmx_parallel(heavy))) == 16
    assert started == [{"max_workers": 4, "thread_name_prefix": "pavix-tmx-project"}]
    assert list(extract_tmx_parallel(heavy, runtime_placeholders=False,
                                     inline_placeholders=False)) != []  # fmt: skip
    assert len(started) == 1  # no projection work: no pool


@pytest.mark.parametrize(
    ("target_language", "selected", "reader_target", "parse_header"),
    [("de", True, "de", True), ("de", False, None, True), (None, True, None, True)],
)
def test_reader_arguments(tmp_path, monkeypatch, target_language, selected, reader_target,
                          parse_header):  # fmt: skip
    seen = []
    real_init = TmxExtractor.__init__

    def recording_init(self, filepath, source, target, domain, header, mode):
        seen.append((source, target, domain, header, mode))
        real_init(self, filepath, source, target, domain, header, mode)

    monkeypatch.setattr(TmxExtractor, "__init__", recording_init)
    path = write_tmx(tmp_path, "")
    list(extract_tmx_parallel(path, None, target_language, "dom", selected_target=selected))
    list(extract_tmx_parallel(path, "en", target_language, "dom", selected_target=selected))
    assert seen[0][1:4] == (reader_target, "dom", parse_header)
    assert seen[1][3] is (not target_language)


def test_batches_respect_units_and_bytes():
    small = [(f"s{n}", Data(source="x")) for n in range(5)]
    big = ("big", Data(source="y" * 4000))
    options = TmxParallelOptions(batch_units=2, batch_bytes=2048)
    batches = list(parallel._iter_batches([*small[:3], big, *small[3:]], options))
    assert [[unit_id for unit_id, _ in batch] for batch in batches] == [
        ["s0", "s1"],
        ["s2"],
        ["big"],
        ["s3", "s4"],
    ]
    assert parallel._estimated_item_bytes(big) > 4000
