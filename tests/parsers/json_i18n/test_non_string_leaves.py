"""Values that are no string hold no unit (only string leaves are read), and a file read
without them says so: one warning of the package's logger naming the file and how many were
skipped. A gettext-style language pack, whose entries are lists, is the file that needs it.
The interpreter's json module counts them."""

import json

import pytest
from json_reference import reference_skipped
from peer_files import peer_files

import pavix.parse
import pavix.stream

PACK = {
    "": {"domain": "demo", "language": "fr", "plural_forms": "nplurals=2; plural=(n > 1);"},
    "Open": ["Ouvrir"],
    "File": ["Fichier", "Fichiers"],
}
MIXED = {"a": "x", "n": 1.5, "t": True, "z": None, "list": ["s"], "o": {"k": [1], "s": "y"}}
MULTILINGUAL = {"en": {"a": "x", "b": [1], "c": 2}, "fr": {"a": "y", "b": [1]}}
STRINGS_ONLY = {"a": "x", "o": {"b": "y"}, "empty": {}}


def _imported(path):
    return pavix.parse.json_i18n(path, progress=False).data


def _streamed(path):
    return dict(pavix.stream.json_i18n(path).items)  # read to the end


@pytest.mark.parametrize("read", [_imported, _streamed])
@pytest.mark.parametrize(
    ("content", "units"),
    [(PACK, 3), (MIXED, 2), (MULTILINGUAL, 1), (STRINGS_ONLY, 2)],
    ids=["language pack", "mixed", "multilingual", "strings only"],
)
def test_skipped_values_are_counted_in_one_warning(
    write_json, pavix_warnings, read, content, units
):
    path = write_json(content, name="en.json")
    assert len(read(path)) == units
    # Of a multilingual file, the source root and the target roots are read.
    skipped = reference_skipped(json.dumps(content))
    if not skipped:
        assert pavix_warnings() == []
        return
    assert pavix_warnings() == [
        f"JSON i18n file {path!r}: {skipped} values that are not strings (arrays, numbers, "
        "true, false, null) were skipped; only string values are read as units"
    ]


@pytest.mark.parametrize("read", [_imported, _streamed])
def test_a_target_file_says_what_it_skips(write_json, pavix_warnings, read):
    source = write_json({"": {"domain": "demo"}, "Open": "Open"}, name="en.json")
    target = write_json(PACK, name="fr.json")
    units = (
        pavix.parse.json_i18n(source, target_filepath=target, progress=False).data
        if read is _imported
        else dict(pavix.stream.json_i18n(source, target_filepath=target).items)
    )
    assert units["Open"].target is None  # the pack's list is no translation
    assert pavix_warnings() == [
        f"JSON i18n file {target!r}: 2 values that are not strings (arrays, numbers, "
        "true, false, null) were skipped; only string values are read as units"
    ]


def test_real_language_packs_say_what_they_skip(corpus, pavix_warnings, caplog):
    packs = [path for path in peer_files(corpus, "json") if "language-pack" in str(path)]
    assert packs
    for path in packs:
        _imported(str(path))
        skipped = reference_skipped(path.read_text(encoding="utf-8"))
        assert skipped > 0
        (message,) = pavix_warnings()
        assert f"{str(path)!r}: {skipped} values" in message
        caplog.clear()
