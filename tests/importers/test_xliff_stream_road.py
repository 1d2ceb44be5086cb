"""The XLIFF stream and the unit-by-unit reader hand out the units of the eager import: the
same pairs in the same order, wherever the reader's batches of 256 records end."""

import pytest
from test_native_road import SETTINGS as NATIVE_ROAD_SETTINGS
from test_standard_attributes_fast_path import PLURAL_FILE

from pavix.importers import _xliff, import_xliff, stream_xliff
from pavix.parsers.xliff.extraction import XliffExtractor


def form(unit_id, source, note):
    return (
        f'<trans-unit id="{unit_id}"><source>{source}</source>'
        f'<target state="translated">{source.upper()}</target>{note}</trans-unit>\n'
    )


def group(group_id, forms):
    return f'<group id="{group_id}" restype="x-gettext-plurals">{"".join(forms)}</group>\n'


def plural_file(tmp_path, plain_units, note=""):
    """``plain_units`` plain units, then three plural messages (placeholders in every form,
    so that the projection replaces each form by a new unit): a group whose ids name it,
    forms by bracketed ids alone, and a group whose ids do not name it. ``note`` goes into
    every form (a note makes the full unit parser read the unit)."""
    units = [form(f"p{i}", f"plain {i}", "") for i in range(plain_units)]
    units.append(
        group(
            "g",
            [form(f"g[{i}]", s, note) for i, s in enumerate(("%d file", "%d files", "%d filez"))],
        )
    )
    units += [form("dir[0]", "%d dir", note), form("dir[1]", "%d dirs", note)]
    units.append(group("named", [form("one", "%d cat", note), form("other", "%d cats", note)]))
    path = tmp_path / f"plurals{plain_units}{'noted' if note else ''}.xlf"
    path.write_text(PLURAL_FILE.format(units="".join(units)), encoding="utf-8")
    return path


def streamed(path, **settings):
    document = stream_xliff(str(path), **settings)
    units = dict(document.items)  # the units as handed out, held by the consumer
    _xliff._collapse_single_target(units, document.target_locale)
    return units


def extracted(path, **settings):
    reader = XliffExtractor(str(path))
    units = dict(reader.extract(**settings))
    _xliff._collapse_single_target(units, reader.target_locale)
    return units


def plural_units(units):
    return {unit_id: unit for unit_id, unit in units.items() if not unit_id.startswith("p")}


# The first batch ends after the root of "named" (250), of "dir" (252) or of "g" (255), or
# between the second and third forms of "g" (254).
BOUNDARIES = [250, 252, 254, 255]
SETTINGS = {name: NATIVE_ROAD_SETTINGS[name] for name in ("defaults", "xliff tags")}


@pytest.mark.parametrize("setting", list(SETTINGS))
@pytest.mark.parametrize("plain_units", BOUNDARIES)
@pytest.mark.parametrize("read", [streamed, extracted])
def test_a_root_handed_out_in_an_earlier_batch_is_completed(tmp_path, read, plain_units, setting):
    path = plural_file(tmp_path, plain_units)
    expected = import_xliff(str(path), progress=False, **SETTINGS[setting]).data
    got = read(path, **SETTINGS[setting])
    assert list(got) == list(expected)
    assert got == expected
    assert got["g[0]"].plural.variant == "%d files"
    assert got["g[0]"].extensions["po_msgid_plural"] == "%d files"


@pytest.mark.parametrize("plain_units", BOUNDARIES)
def test_a_root_read_by_the_full_unit_parser_is_completed(tmp_path, plain_units):
    note = "<note>kept</note>"
    expected = plural_units(streamed(plural_file(tmp_path, 3, note)))
    got = plural_units(streamed(plural_file(tmp_path, plain_units, note)))
    assert got == expected
    assert got["g[0]"].plural.variant == "%d files"
    assert got["dir[0]"].plural.variant == "%d dirs"
