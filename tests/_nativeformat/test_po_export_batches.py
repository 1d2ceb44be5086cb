"""The native PO writers on documents of many units: the units are grouped into entries a
batch at a time as they are converted, and the result is the catalogue the whole document
makes, read back by polib; failures come in the order of the units, whatever the batch."""

import polib
import pytest
from lxml import etree
from writer_documents import assert_accepted, document, document_from_catalogue

from pavix import _nativeformat as native
from pavix.data.structure import Data, Plural

# Well past the writer's batch of converted units, and not a multiple of a plural's forms, so
# that messages straddle batch boundaries.
MESSAGES = 700
HEADER_UNIT = {"xliff_restype": "x-gettext-domain-header"}


def plural_catalogue():
    catalogue = polib.POFile()
    catalogue.metadata = {
        "Content-Type": "text/plain; charset=UTF-8",
        "Plural-Forms": "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2);",
    }
    for number in range(MESSAGES):
        if number % 4 == 3:
            catalogue.append(polib.POEntry(msgid=f"plain {number}", msgstr=f"einfach {number}"))
            continue
        catalogue.append(
            polib.POEntry(
                msgid=f"{number} file",
                msgid_plural=f"{number} files",
                msgstr_plural={form: f"{number} plik form {form}" for form in range(3)},
                comment=f"note {number}",
            )
        )
    return catalogue


def entries_of(path):
    return [
        (entry.msgid, entry.msgid_plural, entry.msgstr, dict(entry.msgstr_plural), entry.comment)
        for entry in polib.pofile(str(path))
    ]


def test_every_entry_of_a_long_document_is_whole_and_in_order(tmp_path):
    catalogue = plural_catalogue()
    doc = document_from_catalogue(catalogue)
    # One form of an early message comes last: it still joins its entry, in the entry's place.
    late_id = next(unit_id for unit_id in doc.data if unit_id.endswith("[2]"))
    doc.data[late_id] = doc.data.pop(late_id)
    path = tmp_path / "long.po"
    assert native.export_base_po(doc, str(path), "auto") == MESSAGES
    assert entries_of(path) == [
        (entry.msgid, entry.msgid_plural, entry.msgstr, entry.msgstr_plural, entry.comment)
        for entry in catalogue
    ]
    assert_accepted(path)
    # The same entries as XLIFF: one trans-unit per form, in entry order.
    xliff = tmp_path / "long.xlf"
    written = native.export_base_po_interchange(doc, str(xliff), "xliff")
    sources = [
        unit.findtext("{*}source")
        for unit in etree.parse(str(xliff)).iter(
            "{urn:oasis:names:tc:xliff:document:1.2}trans-unit"
        )
    ]
    expected = []
    for entry in catalogue:
        forms = len(entry.msgstr_plural) if entry.msgid_plural else 1
        expected += [entry.msgid] + [entry.msgid_plural] * (forms - 1)
    assert (written, sources) == (len(expected), expected)


def test_a_header_unit_after_the_plural_units_still_sets_their_number_of_forms(tmp_path):
    catalogue = plural_catalogue()
    catalogue.metadata.pop("Plural-Forms")
    doc = document_from_catalogue(catalogue)
    # The third forms hold nothing: a translated form past the header's count is refused.
    for unit_id, unit in doc.data.items():
        if unit_id.endswith("[2]"):
            unit.target = ""
    doc.data["header"] = Data(
        "",
        target="Plural-Forms: nplurals=2; plural=(n != 1);\n",
        extensions=HEADER_UNIT,
    )
    path = tmp_path / "late_header.po"
    native.export_base_po(doc, str(path), "auto")
    written = polib.pofile(str(path))
    assert written.metadata["Plural-Forms"] == "nplurals=2; plural=(n != 1);"
    assert {tuple(entry.msgstr_plural) for entry in written if entry.msgid_plural} == {(0, 1)}
    assert_accepted(path)


def bad_plural_index(number):
    """A unit whose entry cannot be built: its gettext index is no number."""
    return Data(f"s{number}", plural=Plural("v"), extensions={"gettext_index": "x"})


def unconvertible(number):
    """A unit that cannot be converted at all: an extension value that is no text."""
    return Data(f"s{number}", extensions={"k": number})


def many_units(faults, extensions=None):
    data = {f"u{number}": Data(f"s{number}", target="t") for number in range(MESSAGES)}
    for number, make in faults.items():
        data[f"u{number}"] = make(number)
    return document(data, extensions={"input_format": "po", **(extensions or {})})


# Stored metadata that is no JSON object is passed over; one past the size limit is not.
BROKEN_METADATA = {"po_metadata_json": "{" + " " * 16777216 + "}"}

FAILURES = [
    # A unit that cannot be converted fails first, even after an entry that cannot be built.
    (
        "conversion after building",
        {3: bad_plural_index, MESSAGES - 2: unconvertible},
        None,
        TypeError,
        f'unit "u{MESSAGES - 2}": str object expected for extension "k"; got int',
    ),
    (
        "building alone",
        {MESSAGES - 2: bad_plural_index},
        None,
        ValueError,
        "Invalid gettext plural index: 'x'",
    ),
    # The header is built before any entry: its fault comes before an entry's ...
    (
        "header before building",
        {3: bad_plural_index},
        BROKEN_METADATA,
        ValueError,
        "PO metadata exceeds the 16777216-byte limit",
    ),
    # ... but after a unit that cannot be converted.
    (
        "conversion before header",
        {MESSAGES - 2: unconvertible},
        BROKEN_METADATA,
        TypeError,
        f'unit "u{MESSAGES - 2}": str object expected for extension "k"; got int',
    ),
]


@pytest.mark.parametrize("output_format", ["po", "tmx", "xliff"])
@pytest.mark.parametrize(
    ("faults", "extensions", "kind", "message"),
    [case[1:] for case in FAILURES],
    ids=[case[0] for case in FAILURES],
)
def test_failures_come_in_the_order_of_the_units(
    tmp_path, output_format, faults, extensions, kind, message
):
    doc = many_units(faults, extensions)
    target = str(tmp_path / f"out.{output_format}")
    with pytest.raises(kind) as raised:
        if output_format == "po":
            native.export_base_po(doc, target, "auto")
        else:
            native.export_base_po_interchange(doc, target, output_format)
    assert str(raised.value).startswith(message)
    assert list(tmp_path.iterdir()) == []


def test_a_header_unit_that_cannot_be_converted_fails_in_its_turn(tmp_path):
    # Header units are looked for before anything else, but the failure of converting one
    # waits for the units before it.
    data = {f"u{number}": Data(f"s{number}") for number in range(MESSAGES)}
    data["u9"] = unconvertible(9)
    data["header"] = Data("", target="X: y\n", extensions={**HEADER_UNIT, "k": None})
    with pytest.raises(TypeError, match="got int$"):
        native.export_base_po(document(data), str(tmp_path / "x.po"), "auto")
    del data["u9"]
    with pytest.raises(TypeError, match="got None$"):
        native.export_base_po(document(data), str(tmp_path / "x.po"), "auto")
    assert list(tmp_path.iterdir()) == []
