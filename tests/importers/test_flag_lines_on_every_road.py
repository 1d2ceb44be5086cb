"""A unit's gettext flag line (its "flags" extension) chooses the syntaxes its placeholders are
projected with, on every road of the readers whose units can carry one: a catalogue's "#,"
line, a sheet's "flags" column. A python-brace-format unit projects its brace field and
leaves its printf conversion as text; a no-c-format unit leaves its "%s"."""

from __future__ import annotations

import pytest

import pavix.parse as parse
import pavix.stream as stream

CATALOGUE = """\
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"

#, python-brace-format
msgid "{name} has %s"
msgstr "{name} ma %s"

#, no-c-format
msgid "100%s sure {x}"
msgstr "100%s pewne {x}"

msgid "plain %s"
msgstr "zwykły %s"

#, python-brace-format
msgid "{who} sent %d"
msgstr "{who} wysłał %d"

msgid "again %s"
msgstr "znowu %s"
"""

SHEET = """\
id,en,de,flags
a,{name} has %s,{name} hat %s,python-brace-format
b,100%s sure {x},100%s sicher {x},no-c-format
c,plain %s,schlicht %s,
d,{who} sent %d,{who} schickte %d,python-brace-format
e,again %s,wieder %s,
"""

# (unit id, projected source) per file kind; the ids the reader gives.
EXPECTED = {
    "po": [
        ("{name} has %s", "{PAVIX_P1} has %s"),
        ("100%s sure {x}", "100%s sure {PAVIX_P1}"),
        ("plain %s", "plain {PAVIX_P1}"),
        # A flag line met again, and then none: each unit takes its own line's settings.
        ("{who} sent %d", "{PAVIX_P1} sent %d"),
        ("again %s", "again {PAVIX_P1}"),
    ],
    "csv": [
        ("a", "{PAVIX_P1} has %s"),
        ("b", "100%s sure {PAVIX_P1}"),
        ("c", "plain {PAVIX_P1}"),
        ("d", "{PAVIX_P1} sent %d"),
        ("e", "again {PAVIX_P1}"),
    ],
}

ROADS = {
    "whole file": lambda call, path: call[0](path, progress=False).data.items(),
    "whole file with its bar": lambda call, path: call[0](path).data.items(),
    "stream": lambda call, path: call[1](path).items,
}


@pytest.fixture(params=list(EXPECTED))
def kind_and_path(request, tmp_path):
    path = tmp_path / f"units.{request.param}"
    path.write_text(CATALOGUE if request.param == "po" else SHEET, encoding="utf-8")
    return request.param, str(path)


@pytest.mark.parametrize("road", list(ROADS))
def test_the_flag_line_chooses_the_syntaxes(kind_and_path, road):
    kind, path = kind_and_path
    calls = {"po": (parse.po, stream.po), "csv": (parse.csv, stream.csv)}[kind]
    units = [(unit_id, unit.source) for unit_id, unit in ROADS[road](calls, path)]
    assert units == EXPECTED[kind]
