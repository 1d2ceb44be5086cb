"""A file whose inline codes carry more distinct attribute sets than the table of shared sets
holds (each code its own): read in an interpreter of its own, where the table starts empty,
every code of every unit has the attributes lxml reads on its element, those of the codes met
after the table is full too. XLIFF and TMX, each read whole and as a stream."""

import json
import subprocess
import sys
import textwrap

import pytest
from lxml import etree

# Each unit holds three codes with attributes no other code has: 3 * 2,000 sets, past the
# table's 4,096.
UNITS = 2000
_PROJECTION = "pavix.placeholder."
_XLIFF_NS = "{urn:oasis:names:tc:xliff:document:1.2}"


def _xliff(path):
    units = "\n".join(
        f'<trans-unit id="u{n}"><source>Text <g id="g{n}" ctype="x-c{n}">bold {n}</g> and '
        f'<x id="x{n}" ctype="x-i{n}"/> end</source></trans-unit>'
        for n in range(UNITS)
    )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2"'
        ' xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="x" source-language="en"'
        f' datatype="plaintext"><body>{units}</body></file></xliff>\n',
        encoding="utf-8",
    )


def _tmx(path):
    units = "\n".join(
        f'<tu tuid="u{n}"><tuv xml:lang="en"><seg>Text <bpt i="{n}" type="x-b{n}">&lt;b&gt;</bpt>'
        f'bold<ept i="{n}">&lt;/b&gt;</ept> and <ph x="{n}" type="x-p{n}">{{{n}}}</ph></seg>'
        "</tuv></tu>"
        for n in range(UNITS)
    )
    path.write_text(
        '<?xml version="1.0"?>\n<tmx version="1.4"><header srclang="en" datatype="plaintext"'
        ' segtype="sentence" adminlang="en" o-tmf="x" creationtool="x" creationtoolversion="1"/>'
        f"<body>{units}</body></tmx>\n",
        encoding="utf-8",
    )


def _xliff_codes(path):
    """{unit id: the attributes of each code of its source, in order}, as lxml reads them: a
    ``g`` is an opening and a closing code with its attributes."""
    codes = {}
    for unit in etree.parse(str(path)).iter(f"{_XLIFF_NS}trans-unit"):
        found = []
        for element in unit.find(f"{_XLIFF_NS}source").iter(f"{_XLIFF_NS}g", f"{_XLIFF_NS}x"):
            found += [dict(element.attrib)] * (2 if element.tag.endswith("}g") else 1)
        codes[unit.get("id")] = found
    return codes


def _tmx_codes(path):
    return {
        unit.get("tuid"): [dict(element.attrib) for element in unit.find("tuv/seg")]
        for unit in etree.parse(str(path)).iter("tu")
    }


FORMATS = {"xliff": (_xliff, _xliff_codes, ".xlf"), "tmx": (_tmx, _tmx_codes, ".tmx")}

CHILD = textwrap.dedent(
    """
    import json, sys
    import pavix

    fmt, road, path = sys.argv[1:4]
    if road == "whole":
        items = getattr(pavix.parse, fmt)(path, progress=False).data.items()
    else:
        items = getattr(pavix.stream, fmt)(path).items
    print(json.dumps({
        unit_id: [
            {name: value for name, value in code.attributes.items()
             if not name.startswith("pavix.placeholder.")}
            for code in unit.tags.source_tag_map.values()
        ]
        for unit_id, unit in items
    }))
    """
)


@pytest.mark.parametrize("road", ["whole", "stream"])
@pytest.mark.parametrize("fmt", sorted(FORMATS))
def test_every_code_keeps_its_attributes_past_the_table_of_shared_sets(tmp_path, fmt, road):
    make, codes, suffix = FORMATS[fmt]
    path = tmp_path / ("many" + suffix)
    make(path)
    done = subprocess.run(
        [sys.executable, "-c", CHILD, fmt, road, str(path)], capture_output=True, text=True
    )
    assert done.returncode == 0, done.stderr
    read = json.loads(done.stdout)
    expected = codes(path)
    assert len(read) == len(expected) == UNITS
    assert sum(len(found) for found in expected.values()) > 4096
    for unit_id, found in expected.items():
        assert read[unit_id] == found, unit_id
