"""Values that look like SQL, format directives or escapes reach the server as values: every
call gives for them what it gives for a plain value, or refuses them cleanly."""

import pytest
from tm_documents import document, unit

from pavix.data.structure import AdjacentContext

HOSTILE = ["", "'--", "it's", "%s", "%%", "\\", "\\x00", "$1", "{0}", "'); DROP TABLE x; --"]


def observe(memory, mark):
    """What the calls give for a memory whose every text and locale carries `mark`, told in
    terms that do not depend on the mark."""
    source_locale, key = f"en{mark}", f"k{mark}"
    source, target = f"Save the open file {mark}", f"Die offene Datei {mark} speichern"
    previous = f"before {mark}"
    data = unit(source, target, previous_context=AdjacentContext(source=previous))
    memory.load_sync(document([(key, data)], source_locale, "de"), progress=False)
    seen = {}
    back = memory.to_document_sync(source_locale=source_locale, target_locale="de")
    seen["document"] = [
        (k == key, d.source == source, d.target == target) for k, d in back.data.items()
    ]
    seen["unit"] = memory.unit_sync(key, source_locale=source_locale).target == target
    many = memory.to_multilingual_document_sync(source_locale=source_locale, target_locales=["de"])
    seen["multilingual"] = list(many.data) == [key]
    for name, arguments in {
        "ice": dict(source=source, previous_source=previous),
        "exact": dict(source=source),
        "fuzzy": dict(source=source + " now", threshold=0.3),
    }.items():
        found = memory.match_sync(source_locale=source_locale, target_locale="de", **arguments)
        seen[name] = [(r.kind, r.translation == target, r.can_apply) for r in found]
    batch = memory.match_batch_sync(
        [{"source": source, "source_locale": source_locale, "target_locale": "de"}]
    )
    seen["batch"] = [[(r.kind, r.translation == target) for r in results] for results in batch]
    return seen


@pytest.mark.parametrize("mark", HOSTILE[1:])
@pytest.mark.parametrize("partitioned", [True, False])
def test_hostile_values_give_what_plain_values_give(memory, new_database, mark, partitioned):
    from pavix.db.connection import connect_sync

    memory.setup_sync(partitioned)
    plain = observe(memory, "")
    hostile_memory = connect_sync(new_database(), min_size=1)
    try:
        hostile_memory.setup_sync(partitioned)
        assert observe(hostile_memory, mark) == plain
    finally:
        hostile_memory.close_sync()
    assert plain["ice"][0][:2] == ("ice", True) and plain["fuzzy"][0][0] == "fuzzy"


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.match_sync(source="a\x00b", source_locale="en", target_locale="de"),
        lambda m: m.match_sync(source="ab", source_locale="en\x00", target_locale="de"),
        lambda m: m.match_sync(
            source="ab", source_locale="en", target_locale="de", next_source="\x00"
        ),
        lambda m: m.unit_sync("k\x00"),
        lambda m: m.to_document_sync(source_locale="en\x00", target_locale="de"),
        lambda m: m.to_multilingual_document_sync(source_locale="en", target_locales=["d\x00"]),
        lambda m: m.match_batch_sync(
            [{"source": "\x00", "source_locale": "en", "target_locale": "de"}]
        ),
    ],
    ids=[
        "match source",
        "match locale",
        "match context",
        "unit",
        "document",
        "multilingual",
        "batch",
    ],
)
def test_a_nul_character_is_refused_before_the_server_sees_it(memory, call):
    memory.setup_sync()
    with pytest.raises(ValueError, match="U\\+0000"):
        call(memory)


def hostile_document(source_locale="en", target_locale="de", target_locales=()):
    doc = document([("k", "Open", "Öffnen")], source_locale, target_locale)
    doc.target_locales = target_locales
    return doc


@pytest.mark.parametrize(
    ("call", "argument"),
    [
        (lambda m: m.load_sync(hostile_document("e\x00n"), progress=False), "source_locale"),
        (lambda m: m.load_sync(hostile_document("en", "d\x00e"), progress=False), "target_locale"),
        (
            lambda m: m.load_sync(hostile_document("en", None, ("de", "f\x00r")), progress=False),
            "target_locales",
        ),
        (lambda m: m.load_sync(hostile_document(), project="p\x00", progress=False), "project"),
        (lambda m: m.load_sync(hostile_document(), domain="\x00", progress=False), "domain"),
        (lambda m: m.stream(source_locale="en\x00", target_locale="de"), "source_locale"),
        (lambda m: m.stream(source_locale="en", target_locale="\x00"), "target_locale"),
    ],
    ids=["load source", "load target", "load targets", "project", "domain", "stream", "stream 2"],
)
def test_a_nul_in_a_load_or_stream_argument_is_refused_naming_it_before_anything_is_sent(
    memory, sql, log_lines, call, argument
):
    memory.setup_sync()
    before = sql("SELECT key, value FROM _pavix_meta ORDER BY key")
    log_lines.clear()
    with pytest.raises(ValueError, match=f"{argument} holds U\\+0000"):
        call(memory)
    assert log_lines == []  # refused before the load's first line
    assert sql("SELECT key, value FROM _pavix_meta ORDER BY key") == before
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]


@pytest.mark.parametrize("mark", HOSTILE)
def test_hostile_project_and_domain_are_stored_exactly(memory, sql, mark):
    memory.setup_sync()
    memory.load_sync(
        document([("k", "Open", "Öffnen")]), project=f"p{mark}", domain=f"d{mark}", progress=False
    )
    assert sql("SELECT project, domain FROM translation_units") == [(f"p{mark}", f"d{mark}")]
