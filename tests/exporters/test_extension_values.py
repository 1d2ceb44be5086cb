"""A unit extension that is no text stops the PO, TMX and XLIFF writers with a message that
names the unit and the key, and leaves no file behind."""

import pytest

from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.exporters import export_po, export_tmx, export_xliff

WRITERS = {"po": export_po, "tmx": export_tmx, "xliff": export_xliff}


@pytest.mark.parametrize("streamed", [False, True], ids=["document", "stream"])
@pytest.mark.parametrize(
    ("value", "shown"), [(None, "None"), (3, "int"), (b"x", "bytes")], ids=["none", "int", "bytes"]
)
@pytest.mark.parametrize("writer", WRITERS)
def test_an_extension_that_is_no_text_names_unit_and_key(tmp_path, writer, value, shown, streamed):
    units = {
        "fine": Data("One", target="Eins"),
        "bad unit": Data("Two", target="Zwei", extensions={"flags": value}),
    }
    header = {"source_locale": "en", "target_locale": "de"}
    document = (
        StreamingStructure(**header, items=iter(units.items()))
        if streamed
        else BaseStructure(**header, data=units)
    )
    with pytest.raises(TypeError) as raised:
        WRITERS[writer](document, tmp_path / f"out.{writer}")
    assert str(raised.value) == (
        f'unit "bad unit": str object expected for extension "flags"; got {shown}'
    )
    assert list(tmp_path.iterdir()) == []
