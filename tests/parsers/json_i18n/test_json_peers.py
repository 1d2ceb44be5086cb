"""Every JSON catalogue of the peers corpus reads as the interpreter's own decoder sees it:
one unit per string member of an object, in file order, at the same path.

Documented rule: values inside arrays are no units, so a Jed-style catalogue
(``"msgid": ["translation"]``) gives only the strings of its header object."""

import json

import pytest
from json_reference import reference_leaves

from pavix.parsers.json_i18n import JsonI18nExtractor

RAW = {"runtime_placeholders": False, "inline_placeholders": False}


def test_peers_catalogues_read_as_the_decoder_reads_them(corpus):
    from peer_files import peer_files

    files = peer_files(corpus, "json")
    assert len(files) > 10
    refused = 0
    for path in files:
        text = path.read_text(encoding="utf-8")
        try:
            expected = reference_leaves(text)
        except json.JSONDecodeError:
            with pytest.raises(ValueError):
                list(JsonI18nExtractor(str(path)).extract(**RAW))
            refused += 1
            continue
        units = list(JsonI18nExtractor(str(path)).extract(**RAW))
        got = [(tuple(json.loads(d.extensions["json_path"])), d.source) for _, d in units]
        assert got == expected, path.name
    assert refused < 3
