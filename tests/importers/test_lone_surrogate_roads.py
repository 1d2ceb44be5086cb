"""A JSON i18n catalogue may spell a lone surrogate ("\\ud800"), which the whole import keeps.
Every other road (the stream, the async import), under every projection, reads the same
units as the whole import under that projection."""

import asyncio
import json

import pytest

from pavix.importers import import_json_i18n, import_json_i18n_async, stream_json_i18n
from pavix.types.content import TagSyntax

CATALOGUE = {
    "plain\ud800": "x\udc00y",
    "brace": "{count} files \ud800",
    "printf": "%s and \udfff%d",
    "pair": "\ud83d\ude00 stays one character",
}
PROJECTIONS = {
    "defaults": {},
    "placeholders off": {"runtime_placeholders": False, "inline_placeholders": False},
    "inline only": {"runtime_placeholders": False},
    "html tags": {"include_tags": True, "tag_syntax": TagSyntax.HTML},
}


def pairs(units):
    return [(unit_id, unit.source, unit.target) for unit_id, unit in units]


async def read_async(path, settings):
    return pairs([item async for item in import_json_i18n_async(path, **settings)])


@pytest.fixture
def catalogue(tmp_path):
    path = tmp_path / "en.json"
    # ensure_ascii writes each surrogate as an escape: the file is valid UTF-8.
    path.write_text(json.dumps(CATALOGUE), encoding="utf-8")
    return str(path)


@pytest.mark.parametrize("projection", PROJECTIONS)
def test_every_road_reads_what_the_whole_import_keeps(catalogue, projection):
    settings = PROJECTIONS[projection]
    whole = pairs(import_json_i18n(catalogue, progress=False, **settings).data.items())
    assert [source for _, source, _ in whole][0] == "x\udc00y"
    assert pairs(stream_json_i18n(catalogue, **settings).items) == whole
    assert asyncio.run(read_async(catalogue, settings)) == whole
