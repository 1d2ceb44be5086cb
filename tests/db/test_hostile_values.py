"""Values that look like SQL, format directives or escapes reach the server as values: every
call gives for them what it gives for a plain value, or refuses them cleanly."""

import random
import re

import pytest
from tm_documents import document, unit

from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)
from pavix.db._arguments import MAX_LABEL_BYTES, MAX_LOCALE_BYTES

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


# Texts the server cannot take, and what the refusal says of each.
UNSTORABLE = {
    "U+0000": ("a\x00b", "holds U\\+0000; PostgreSQL cannot store it"),
    "lone surrogate": (
        "a\ud800b",
        "holds a lone surrogate \\(U\\+D800 at index 1\\), which UTF-8 cannot encode",
    ),
}

QUERIES = {
    "match source": (
        lambda m, bad: m.match_sync(source=bad, source_locale="en", target_locale="de"),
        "source",
    ),
    "match locale": (
        lambda m, bad: m.match_sync(source="ab", source_locale=bad, target_locale="de"),
        "source_locale",
    ),
    "match context": (
        lambda m, bad: m.match_sync(
            source="ab", source_locale="en", target_locale="de", next_source=bad
        ),
        "next_source",
    ),
    "unit": (lambda m, bad: m.unit_sync(bad), "unit_key"),
    "document": (
        lambda m, bad: m.to_document_sync(source_locale=bad, target_locale="de"),
        "source_locale",
    ),
    "multilingual": (
        lambda m, bad: m.to_multilingual_document_sync(source_locale="en", target_locales=[bad]),
        "target_locales",
    ),
    "batch": (
        lambda m, bad: m.match_batch_sync(
            [{"source": bad, "source_locale": "en", "target_locale": "de"}]
        ),
        "match input 'source'",
    ),
}


@pytest.mark.parametrize("text", UNSTORABLE.values(), ids=UNSTORABLE)
@pytest.mark.parametrize("query", QUERIES.values(), ids=QUERIES)
def test_a_text_the_server_cannot_take_is_refused_naming_the_argument(memory, query, text):
    memory.setup_sync()
    call, argument = query
    bad, refusal = text
    with pytest.raises(ValueError, match=f"^{re.escape(argument)} {refusal}") as caught:
        call(memory, bad)
    assert caught.value.__cause__ is None


def hostile_document(source_locale="en", target_locale="de", target_locales=()):
    doc = document([("k", "Open", "Öffnen")], source_locale, target_locale)
    doc.target_locales = target_locales
    return doc


LOADS_AND_STREAMS = {
    "load source": (
        lambda m, bad: m.load_sync(hostile_document(bad), progress=False),
        "document source_locale",
    ),
    "load target": (
        lambda m, bad: m.load_sync(hostile_document("en", bad), progress=False),
        "document target_locale",
    ),
    "load targets": (
        lambda m, bad: m.load_sync(hostile_document("en", None, ("de", bad)), progress=False),
        "document target_locales",
    ),
    "project": (
        lambda m, bad: m.load_sync(hostile_document(), project=bad, progress=False),
        "project",
    ),
    "domain": (
        lambda m, bad: m.load_sync(hostile_document(), domain=bad, progress=False),
        "domain",
    ),
    "stream source": (
        lambda m, bad: m.stream(source_locale=bad, target_locale="de"),
        "source_locale",
    ),
    "stream target": (
        lambda m, bad: m.stream(source_locale="en", target_locale=bad),
        "target_locale",
    ),
}


def stored_state(sql):
    """What a refused call must leave as it found it: the meta rows (with the partitions'),
    the unit tables and their partitions."""
    return (
        sql("SELECT key, value FROM _pavix_meta ORDER BY key"),
        sql("SELECT count(*) FROM translation_units"),
        sql("SELECT relname FROM pg_class WHERE relname LIKE 'tu\\_%' ORDER BY relname"),
    )


@pytest.mark.parametrize("text", UNSTORABLE.values(), ids=UNSTORABLE)
@pytest.mark.parametrize("call", LOADS_AND_STREAMS.values(), ids=LOADS_AND_STREAMS)
def test_a_load_or_stream_argument_the_server_cannot_take_is_refused_before_anything_is_sent(
    memory, sql, log_lines, call, text
):
    memory.setup_sync()
    before = stored_state(sql)
    log_lines.clear()
    run, argument = call
    bad, refusal = text
    with pytest.raises(ValueError, match=f"^{re.escape(argument)} {refusal}"):
        run(memory, bad)
    assert log_lines == []  # refused before the load's first line
    assert stored_state(sql) == before


def incompressible(size, alphabet):
    """``size`` bytes of UTF-8 drawn at random from ``alphabet``, which the server cannot
    shrink for its index."""
    rng = random.Random(size)
    text = ""
    while len(text.encode()) + len(alphabet[0].encode()) <= size:
        text += rng.choice(alphabet)
    return text + "x" * (size - len(text.encode()))


LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)]
IDEOGRAPHS = [chr(c) for c in range(0x4E00, 0x9FFF)]
LONGEST_LOCALE = incompressible(MAX_LOCALE_BYTES, LETTERS)
LONGEST_LABEL = incompressible(MAX_LABEL_BYTES, IDEOGRAPHS)


def test_locales_project_and_domain_at_their_limits_are_stored(memory, sql):
    memory.setup_sync()
    source_locale, target_locale = "e" + LONGEST_LOCALE[1:], "d" + LONGEST_LOCALE[1:]
    doc = hostile_document(source_locale, target_locale, (target_locale,))
    memory.load_sync(doc, project=LONGEST_LABEL, domain=LONGEST_LABEL[::-1], progress=False)
    assert sql("SELECT source_locale, target_locale, project, domain FROM translation_units") == [
        (source_locale, target_locale, LONGEST_LABEL, LONGEST_LABEL[::-1])
    ]


OVERSIZED = {
    "load source": (LOADS_AND_STREAMS["load source"], LONGEST_LOCALE + "x", MAX_LOCALE_BYTES),
    "load target": (LOADS_AND_STREAMS["load target"], LONGEST_LOCALE + "é", MAX_LOCALE_BYTES),
    "load targets": (LOADS_AND_STREAMS["load targets"], LONGEST_LOCALE + "x", MAX_LOCALE_BYTES),
    "project": (LOADS_AND_STREAMS["project"], LONGEST_LABEL + "x", MAX_LABEL_BYTES),
    "domain": (LOADS_AND_STREAMS["domain"], LONGEST_LABEL + "x", MAX_LABEL_BYTES),
}


@pytest.mark.parametrize("case", OVERSIZED.values(), ids=OVERSIZED)
def test_a_locale_project_or_domain_past_its_limit_is_refused_before_anything_is_sent(
    memory, sql, log_lines, case
):
    (run, argument), value, limit = case
    memory.setup_sync()
    before = stored_state(sql)
    log_lines.clear()
    size = len(value.encode())
    with pytest.raises(ValueError) as caught:
        run(memory, value)
    assert str(caught.value) == (
        f"{argument} takes {size} bytes in UTF-8; the translation memory stores at most {limit}"
    )
    assert log_lines == []
    assert stored_state(sql) == before


@pytest.mark.parametrize("mark", HOSTILE)
def test_hostile_project_and_domain_are_stored_exactly(memory, sql, mark):
    memory.setup_sync()
    memory.load_sync(
        document([("k", "Open", "Öffnen")]), project=f"p{mark}", domain=f"d{mark}", progress=False
    )
    assert sql("SELECT project, domain FROM translation_units") == [(f"p{mark}", f"d{mark}")]


# A unit holding a text the server cannot take, where it holds it, and the unit's key.
def _targets(locale, text):
    return {locale: TargetData(text=text, status=TranslationStatus.TRANSLATED)}


UNIT_TEXTS = {
    "id": lambda bad: (f"k{bad}", unit("Open", "Öffnen")),
    "source": lambda bad: ("k", unit(f"Open{bad}", "Öffnen")),
    "target": lambda bad: ("k", unit("Open", f"Öffnen{bad}")),
    "targets key": lambda bad: ("k", unit("Open", targets=_targets(f"de{bad}", "Öffnen"))),
    "target text for 'de'": lambda bad: ("k", unit("Open", targets=_targets("de", f"Ö{bad}"))),
}


def loaded(pairs, streamed):
    doc = BaseStructure("en", "de", dict(pairs))
    if not streamed:
        return doc
    return StreamingStructure("en", "de", iter(list(doc.data.items())))


@pytest.mark.parametrize("streamed", [False, True], ids=["document", "stream"])
@pytest.mark.parametrize("field", UNIT_TEXTS)
def test_a_unit_text_with_a_lone_surrogate_is_refused_naming_the_unit_and_the_field(
    memory, sql, field, streamed
):
    memory.setup_sync()
    before = stored_state(sql)
    key, bad = UNIT_TEXTS[field]("\udc80")
    # The good unit goes first, in a batch of its own, so it is sent before the refusal.
    doc = loaded([("good", unit("Close", "Schließen")), (key, bad)], streamed)
    with pytest.raises(ValueError) as caught:
        memory.load_sync(doc, batch_size=1, progress=False)
    assert str(caught.value) == (
        f"translation-memory unit {key!r} holds a lone surrogate in its {field}, which UTF-8"
        " cannot encode; PostgreSQL cannot store it"
    )
    assert caught.value.__cause__ is None
    # The load's transaction is rolled back: no unit is stored, the one sent before neither
    # (a first load's partition is made before it, and stays).
    assert stored_state(sql)[1] == before[1] == [(0,)]


@pytest.mark.parametrize("streamed", [False, True], ids=["document", "stream"])
def test_a_targets_key_past_the_locale_limit_is_refused_naming_the_unit(
    memory, sql, log_lines, streamed
):
    memory.setup_sync()
    before = stored_state(sql)
    longest = unit("Open", targets=_targets("d" + LONGEST_LOCALE[1:], "Öffnen"))
    too_long = unit("Open", targets=_targets(LONGEST_LOCALE + "é", "Öffnen"))
    memory.load_sync(loaded([("k", longest)], streamed), progress=False)  # at the limit: stored
    stored = stored_state(sql)
    assert stored != before
    log_lines.clear()
    doc = loaded([("good", unit("Close", "Schließen")), ("long", too_long)], streamed)
    with pytest.raises(ValueError) as caught:
        memory.load_sync(doc, batch_size=1, progress=False)
    assert str(caught.value) == (
        f"translation-memory unit 'long' has a targets key of {MAX_LOCALE_BYTES + 2} bytes in"
        f" UTF-8; the translation memory stores locales of at most {MAX_LOCALE_BYTES} bytes"
    )
    assert stored_state(sql) == stored
    if not streamed:
        assert log_lines == []  # an in-memory document is refused before its load starts
