"""A database that holds no translation memory (setup never ran there, or its tables were
dropped), or one of a newer schema than this package knows: every call but setup raises pavix's
RuntimeError saying so, before it reads the caller's document or changes the database; setup
then makes the memory, and the same calls are served."""

import asyncio

import pytest
from tm_documents import document

from pavix.data.structure import StreamingStructure
from pavix.db.connection import connect
from pavix.db.tables.schema import CURRENT_VERSION

NOT_SET_UP = (
    "The database of pool 'pavix-writer' holds no translation memory: setup was never run "
    "there, or its tables were dropped. The handle's setup() (or setup_sync()) makes one"
)
NEWER = (
    f"The database of pool 'pavix-writer' holds a translation memory of schema version "
    f"{CURRENT_VERSION + 1}, newer than this pavix knows ({CURRENT_VERSION}); upgrade pavix to "
    "use it"
)
QUERY = {"source": "Open the file", "source_locale": "en", "target_locale": "de"}


def read_items(seen):
    """A streamed document whose items say when they are read."""

    def items():
        seen.append("read")
        yield "k1", document([("k1", "Close the file", "Datei schließen")]).data["k1"]

    return StreamingStructure(source_locale="en", target_locale="de", items=items())


async def first_streamed(memory):
    async with memory.stream(source_locale="en", target_locale="de") as units:
        return [key async for key, _ in units]


# Every call of the handle that needs the memory, each in its blocking form; "stream" steps an
# open stream, whose first step borrows.
CALLS = {
    "match": lambda memory, seen: memory.match_sync(**QUERY),
    "match_batch": lambda memory, seen: memory.match_batch_sync([QUERY], progress=False),
    "unit": lambda memory, seen: memory.unit_sync("k0", source_locale="en"),
    "to_document": lambda memory, seen: memory.to_document_sync(
        source_locale="en", target_locale="de"
    ),
    "to_multilingual_document": lambda memory, seen: memory.to_multilingual_document_sync(
        source_locale="en"
    ),
    "stream": lambda memory, seen: asyncio.run(first_streamed(memory)),
    "load": lambda memory, seen: memory.load_sync(read_items(seen), progress=False),
    "reindex_placeholders": lambda memory, seen: memory.reindex_placeholders_sync(),
}
# What each call gives once the memory holds the seed unit.
SERVED = {
    "match": lambda found: [r.translation for r in found] == ["Datei öffnen"],
    "match_batch": lambda found: [r.translation for r in found[0]] == ["Datei öffnen"],
    "unit": lambda found: found.target == "Datei öffnen",
    "to_document": lambda found: list(found.data) == ["k0"],
    "to_multilingual_document": lambda found: list(found.data) == ["k0"],
    "stream": lambda found: found == ["k0"],
    "load": lambda found: found.units_written == 1,
    "reindex_placeholders": lambda found: found == 0,
}
SEED = document([("k0", "Open the file", "Datei öffnen")])

# The two guards: the check of a connection as the pool lends it (it reads the stored version
# before any statement of the call's runs, so its refusal has no cause), and the server's own
# refusal of a statement naming a missing table (its error the refusal's cause).
AS_LENT = None
SERVERS_REFUSAL = "UndefinedTable"

# How the database came to hold no memory, or one too new: the statements run after setup and
# the seed load (none: setup never ran), the words of the refusal and the guard that says them.
STATES = {
    "never set up": (None, NOT_SET_UP, AS_LENT),
    "every table dropped": (
        "DROP TABLE translation_units, unit_tags, segment_parts, unit_comments, _pavix_meta",
        NOT_SET_UP,
        AS_LENT,
    ),
    # The version row is there: the server's refusal of the missing table says it.
    "unit table dropped": ("DROP TABLE translation_units CASCADE", NOT_SET_UP, SERVERS_REFUSAL),
    "newer schema": (
        f"UPDATE _pavix_meta SET value = '{CURRENT_VERSION + 1}' WHERE key = 'schema_version'",
        NEWER,
        AS_LENT,
    ),
}


@pytest.mark.parametrize(("after_setup", "words", "guard"), STATES.values(), ids=STATES)
def test_every_call_on_a_database_without_a_usable_memory_says_so(
    memory, sql, after_setup, words, guard
):
    if after_setup is not None:
        memory.setup_sync()
        memory.load_sync(SEED, progress=False)
        sql(after_setup)
    tables_before = sql("SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') ORDER BY 1")
    seen = []
    refused = {}
    for name, call in CALLS.items():
        with pytest.raises(RuntimeError) as caught:
            call(memory, seen)
        cause = caught.value.__cause__
        refused[name] = (str(caught.value), None if cause is None else type(cause).__name__)
    assert refused == dict.fromkeys(CALLS, (words, guard))
    # The load refused before it read the caller's document; nothing was made or changed.
    assert seen == []
    assert sql("SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') ORDER BY 1") == (
        tables_before
    )
    if after_setup is not None and after_setup.startswith("UPDATE"):
        assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
            (str(CURRENT_VERSION + 1),)
        ]


def test_setup_makes_the_memory_the_refused_calls_then_use(memory):
    seen = []
    with pytest.raises(RuntimeError, match="holds no translation memory"):
        memory.match_sync(**QUERY)
    memory.setup_sync()
    memory.load_sync(SEED, progress=False)
    for name, call in CALLS.items():
        assert SERVED[name](call(memory, seen)), name
    assert seen == ["read"]


def test_an_awaited_call_is_refused_alike_and_its_cause_is_the_servers(fresh_dsn, sql):
    async def run():
        memory = await connect(fresh_dsn, min_size=1)
        try:
            await memory.setup()
            sql("DROP TABLE translation_units CASCADE")
            with pytest.raises(RuntimeError) as caught:
                await memory.match(**QUERY)
            return caught.value
        finally:
            await memory.close()

    error = asyncio.run(run())
    assert str(error) == NOT_SET_UP
    assert type(error.__cause__).__name__ == "UndefinedTable"
