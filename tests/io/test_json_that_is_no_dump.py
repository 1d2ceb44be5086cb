"""Every road that reads a JSON document dump refuses a JSON file that is none (a JSON i18n
catalogue, say) by saying so and naming the file, instead of a bare KeyError about the
first member a dump must have; the output it was asked for is left as it was."""

import asyncio
import json

import pytest

from pavix import convert, exporters, parse, quick_parse, stream
from pavix.parse import async_ as parse_async

PREVIOUS = b"previous output"


def drained_async_read(path):
    async def drain():
        return [item async for item in parse_async.pavix_json(path)]

    return asyncio.run(drain())


def awaited(coroutine_function):
    return lambda source, target: asyncio.run(coroutine_function(source, target))


# Each road: (its name, a call of (source, target), whether it writes the target).
ROADS = [
    ("convert.tmx_from_json", convert.tmx_from_json, True),
    ("convert.xliff_from_json", convert.xliff_from_json, True),
    ("quick_parse.tmx_from_json", quick_parse.tmx_from_json, True),
    ("exporters.export_tmx_from_json", exporters.export_tmx_from_json, True),
    ("exporters.export_xliff_from_json", exporters.export_xliff_from_json, True),
    (
        "exporters.export_xliff_from_json_async",
        awaited(exporters.export_xliff_from_json_async),
        True,
    ),
    ("parse.pavix_json", lambda source, _: parse.pavix_json(source), False),
    ("stream.pavix_json", lambda source, _: stream.pavix_json(source), False),
    ("parse.async_.pavix_json", lambda source, _: drained_async_read(source), False),
]

NOT_DUMPS = {
    "nested catalogue": {"greeting": {"hello": "Hallo", "bye": "Tschüss"}},
    "flat catalogue": {"greeting.hello": "Hallo"},
    "catalogue with a list": {"days": ["Mo", "Di"]},
}


@pytest.mark.parametrize("content", sorted(NOT_DUMPS))
@pytest.mark.parametrize("name, road, writes", ROADS, ids=[road[0] for road in ROADS])
def test_a_json_file_that_is_no_dump_is_refused_by_name(tmp_path, name, road, writes, content):
    source = tmp_path / "de.json"
    source.write_text(json.dumps(NOT_DUMPS[content]), encoding="utf-8")
    target = tmp_path / ("out.tmx" if "tmx" in name else "out.xlf")
    target.write_bytes(PREVIOUS)
    with pytest.raises(ValueError) as caught:
        road(str(source), str(target))
    assert f"{str(source)!r} is not a JSON document dump" in str(caught.value)
    assert target.read_bytes() == PREVIOUS
    assert sorted(path.name for path in tmp_path.iterdir()) == sorted([source.name, target.name])


@pytest.mark.parametrize(
    "document, member",
    [
        # A file with a dump's members is a dump missing what it must have.
        ({}, "source_locale"),
        ({"data": {}}, "source_locale"),
        ({"target_locale": "de", "greeting": "Hallo"}, "source_locale"),
    ],
)
def test_a_dump_missing_its_source_locale_still_says_which_member(tmp_path, document, member):
    source = tmp_path / "dump.json"
    source.write_text(json.dumps(document), encoding="utf-8")
    with pytest.raises(KeyError) as caught:
        convert.tmx_from_json(str(source), str(tmp_path / "out.tmx"))
    assert caught.value.args == (member,)
