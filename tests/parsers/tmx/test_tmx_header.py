"""The TMX header read into HeaderData, and the document metadata of a read."""

import pytest
from lxml import etree
from tmx_files import write_tmx

from pavix.parsers.tmx.extraction import TmxExtractor
from pavix.parsers.tmx.header import TmxHeaderParser
from pavix.parsers.tmx.models import HeaderData


@pytest.mark.parametrize(
    ("header", "expected"),
    [
        (
            '<header creationtool="SDL Trados" creationtoolversion="9.1" creationdate="2024" '
            'srclang="en-US" tgtlang="de" adminlang="en" datatype="xml" segtype="sentence" '
            'o-tmf="TW4Win"><prop type="x-Client Name">C7</prop><note>hello</note>'
            '<prop>u</prop><prop type="x-client-name">C8</prop><ude/></header>',
            HeaderData(
                origin="SDL Trados 9.1", timestamp="2024", srclang="en-US", tgtlang="de",
                extensions={
                    "input_format": "tmx", "admin_locale": "en", "data_type": "xml",
                    "segmentation": "sentence", "translation_memory_format": "TW4Win",
                    "tool_name": "SDL Trados", "tool_version": "9.1",
                    "property.x_client_name": "C8", "property.note": "hello",
                    "property.unknown": "u",
                },
            ),
        ),
        (
            '<header srclang="*all*" creationtoolversion=""/>',
            HeaderData(origin="unknown_origin", timestamp="", srclang="", tgtlang="",
                       extensions={"input_format": "tmx", "tool_name": "unknown_origin"}),
        ),
        (
            '<header srclang="*ALL*" creationtoolversion="2"/>',
            HeaderData(origin="unknown_origin 2", timestamp="", srclang="*ALL*", tgtlang="",
                       extensions={"input_format": "tmx", "tool_name": "unknown_origin",
                                   "tool_version": "2"}),
        ),
    ],
)  # fmt: skip
def test_header_fields(header, expected):
    parsed = TmxHeaderParser().parse(etree.fromstring(header))
    assert parsed == expected
    assert list(parsed.extensions) == list(expected.extensions)


def test_metadata_after_a_read(tmp_path):
    header = (
        '<header creationtool="CAT" creationtoolversion="2" creationdate="20240101" '
        'srclang="en_us"/>'
    )
    body = '<tu><tuv xml:lang="en-US"><seg>a</seg></tuv><tuv xml:lang="fr"><seg>b</seg></tuv></tu>'
    extractor = TmxExtractor(write_tmx(tmp_path, body, header))
    extractor._initialize_from_file()
    assert extractor.export_origin == "CAT 2" and extractor.export_timestamp == "20240101"
    list(extractor._extract())
    assert extractor.target_locales == ("fr",)
    assert extractor.source_locale == "en-US"
