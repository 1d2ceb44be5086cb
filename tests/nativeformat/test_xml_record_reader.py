"""The TMX/XLIFF record reader against lxml and on real files.

lxml is the oracle for well-formedness (accept or reject) and for the unit texts of real
files. Where the reader deliberately differs from lxml the test names the difference:
entity references other than the five predefined ones are refused, never expanded (lxml
expands entities a doctype declares); namespace prefixes are not checked (units are
recognised by local name); an encoding label outside the WHATWG list leaves UTF-8 (lxml
refuses it).
"""

import codecs
import re
import socket
import threading

import pytest
import webencodings
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from lxml import etree

VALID_TMX = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<!DOCTYPE tmx SYSTEM "tmx14.dtd">\n'
    '<tmx version="1.4"><header srclang="en" creationtool="t" o-tmf="x" adminlang="en"'
    ' datatype="plaintext" segtype="sentence"><prop type="x-a">b</prop></header>\n<body>\n'
    '<tu tuid="1" creationdate="20200101T000000Z"><note>n &amp; m</note>'
    '<tuv xml:lang="en"><seg>Hello <bpt i="1">&lt;b&gt;</bpt>world</seg></tuv>'
    '<tuv xml:lang="de"><seg><![CDATA[Hallo]]> &#xE9;&#233;</seg></tuv></tu>\n'
    "<tu><tuv xml:lang='en'><seg>x</seg></tuv><!-- c --><?pi d?></tu>\n"
    "</body></tmx>\n"
)

VALID_XLIFF = (
    '<?xml version="1.0"?>\n<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2"'
    ' xmlns:x="urn:x"><file original="a.po" source-language="en" target-language="pl"'
    ' datatype="po"><body><trans-unit id="1" x:y="z"><source>a &lt; b</source>'
    '<target state="translated">ą</target><note from="po">n</note></trans-unit>'
    '<trans-unit id="2"><source>c<g id="1">d</g></source></trans-unit></body></file></xliff>\n'
)

HAND_MADE = [
    # (name, document, format); each is compared with lxml's verdict.
    ("valid-tmx", VALID_TMX, "tmx"),
    ("valid-xliff", VALID_XLIFF, "xliff"),
    ("unclosed-root", "<tmx><body>", "tmx"),
    ("mismatch", "<tmx><body></tmx></body>", "tmx"),
    ("two-roots", "<tmx/><tmx/>", "tmx"),
    ("text-after", "<tmx/>x", "tmx"),
    ("duplicate-attribute", "<tmx a='1' a='2'/>", "tmx"),
    ("lt-in-attribute", "<tmx a='<'/>", "tmx"),
    ("amp-in-text", "<tmx>a & b</tmx>", "tmx"),
    ("bad-char-ref", "<tmx>&#xD800;</tmx>", "tmx"),
    ("char-ref-zero", "<tmx>&#0;</tmx>", "tmx"),
    ("control-char", "<tmx>\x01</tmx>", "tmx"),
    ("cdata-end", "<tmx>]]></tmx>", "tmx"),
    ("cdata-outside", "<![CDATA[x]]><tmx/>", "tmx"),
    ("late-declaration", " <?xml version='1.0'?><tmx/>", "tmx"),
    ("doctype-in-root", "<tmx><!DOCTYPE tmx></tmx>", "tmx"),
    ("double-dash-comment", "<tmx><!-- a -- b --></tmx>", "tmx"),
    ("comment-control", "<tmx><!-- \x01 --></tmx>", "tmx"),
    ("bad-name", "<tmx><1a/></tmx>", "tmx"),
    ("unquoted", "<tmx a=1/>", "tmx"),
    ("missing-space", "<tmx a='1'b='2'/>", "tmx"),
    ("pi-xml-reserved", "<tmx><?XML x?></tmx>", "tmx"),
    ("bad-version", "<?xml version='2.0'?><tmx/>", "tmx"),
    ("truncated-tag", "<tmx><body><tu tuid='1'", "tmx"),
    ("unknown-entity-attribute", "<tmx a='&nbsp;'/>", "tmx"),
    ("control-in-attribute", "<tmx a='\x02'/>", "tmx"),
    ("empty", "", "tmx"),
    ("only-comment", "<!-- x -->", "tmx"),
    ("whitespace-around", "\n <tmx/> \n", "tmx"),
    ("bom", "\ufeff<?xml version='1.0'?><tmx/>", "tmx"),
    ("nfffe", "<tmx>\ufffe</tmx>", "tmx"),
    ("astral", "<tmx>\U0001f600 &#x1F600;</tmx>", "tmx"),
    ("crlf", "<tmx>\r\n</tmx>\r\n", "tmx"),
    ("end-tag-space", "<tmx></tmx >", "tmx"),
    ("attribute-space", "<tmx a = '1' />", "tmx"),
]

# The reader refuses every entity reference but the five predefined ones; lxml expands those
# a doctype declares. Each of these is accepted by lxml and refused here.
ENTITY_DIFFERENCES = [
    "<!DOCTYPE tmx [<!ENTITY e 'x'>]><tmx>&e;</tmx>",
    "<!DOCTYPE tmx [<!ENTITY e 'x'>]><tmx><tu tuid='&e;'/></tmx>",
]


def lxml_accepts(data: bytes) -> bool:
    parser = etree.XMLParser(
        resolve_entities=False, no_network=True, load_dtd=False, huge_tree=True
    )
    try:
        etree.fromstring(data, parser)
    except etree.XMLSyntaxError:
        return False
    return True


def uses_namespace_prefixes(data: bytes) -> bool:
    """True when a tag holds a name with a colon other than xml:* and xmlns:* (namespace
    well-formedness is not checked by the reader)."""
    # A tag runs to the first ">" outside its quoted attribute values, which may hold ">"
    # and colons of their own.
    for tag in re.finditer(rb"<(?:[^<>\"']|\"[^\"]*\"|'[^']*')*>", data):
        names = re.sub(rb"\"[^\"]*\"|'[^']*'", b'""', tag.group(0))
        for name in re.findall(rb"[<\s/]([^\s<>=\"'/!?]*:[^\s<>=\"'/]*)", names):
            if not re.fullmatch(rb"xml:(lang|space|base|id)|xmlns:[^:]+", name):
                return True
    return False


@pytest.mark.parametrize(
    ("data", "prefixed"),
    [
        (b'<a t="x>y" p:q="1"/>', True),  # a ">" inside a value does not end the tag
        (b"<a t='x>y' p:q='1'/>", True),
        (b'<a t="p:q>r"/>', False),  # a colon inside a value is no name
        (b'<a xml:lang="de" xmlns:p="u"/>', False),
        (b"<p:a/>", True),
    ],
)
def test_prefixed_names_are_found_past_quoted_values(data, prefixed):
    assert uses_namespace_prefixes(data) is prefixed


def lxml_refuses_only_namespace_names(data: bytes) -> bool:
    """True when every fault lxml logs is a namespace name that is not a URI: libxml2 adds
    that check, XML and its namespaces do not require it, and the reader does not make it."""
    parser = etree.XMLParser(
        resolve_entities=False, no_network=True, load_dtd=False, huge_tree=True
    )
    try:
        etree.fromstring(data, parser)
    except etree.XMLSyntaxError as error:
        faults = [entry.message for entry in error.error_log] or [str(error)]
        return all("is not a valid URI" in fault for fault in faults)
    return False


def declares_unknown_encoding(data: bytes) -> bool:
    """True when the declaration names no WHATWG encoding: the reader then reads UTF-8."""
    found = re.match(rb"<\?xml[^>]*encoding=[\"']([^\"']*)", data)
    return found is not None and webencodings.lookup(found.group(1).decode("latin-1")) is None


def read_verdicts(read_records, tmp_path, documents, fmt):
    paths = []
    for i, data in enumerate(documents):
        path = tmp_path / f"doc{i}.{fmt}"
        path.write_bytes(data)
        paths.append(path)
    return read_records(paths, fmt=fmt, strict=True)


def is_entity_refusal(message: str) -> bool:
    return message.startswith("unresolved XML entity reference: ") or (
        message.startswith("cannot unescape XML attribute value: unresolved entity")
    )


def is_vocabulary_error(message: str) -> bool:
    # Refusals that concern the format, not well-formedness.
    return message.startswith(("expected tmx XML root", "expected xliff XML root"))


@pytest.mark.parametrize("name,document,fmt", HAND_MADE, ids=[c[0] for c in HAND_MADE])
def test_hand_made_documents_agree_with_lxml(read_records, tmp_path, name, document, fmt):
    data = document.encode("utf-8")
    (result,) = read_verdicts(read_records, tmp_path, [data], fmt)
    accepted = "error" not in result
    assert accepted == lxml_accepts(data), result


@pytest.mark.parametrize("document", ENTITY_DIFFERENCES)
def test_declared_entities_are_refused_where_lxml_expands_them(read_records, tmp_path, document):
    data = document.encode()
    assert lxml_accepts(data)
    (result,) = read_verdicts(read_records, tmp_path, [data], "tmx")
    assert re.match(
        r"(unresolved XML entity reference: &e;|cannot unescape XML attribute value)",
        result["error"],
    )


MUTATION_PIECES = [
    "<",
    ">",
    "&",
    "'",
    '"',
    "]]>",
    "</tu>",
    "<tu>",
    "&amp;",
    "&#0;",
    "\x01",
    "--",
    "<!--",
    "<![CDATA[",
    "/",
    "=",
    "\xff",
    " ",
    "&#x41;",
    "?>",
]


@st.composite
def mutated_documents(draw):
    base = draw(st.sampled_from([(VALID_TMX, "tmx"), (VALID_XLIFF, "xliff")]))
    data = bytearray(base[0].encode("utf-8"))
    for _ in range(draw(st.integers(1, 3))):
        at = draw(st.integers(0, len(data)))
        kind = draw(st.sampled_from(["insert", "delete", "duplicate"]))
        if kind == "insert":
            piece = draw(st.sampled_from(MUTATION_PIECES)).encode("latin-1")
            data[at:at] = piece
        elif kind == "delete":
            data[at : at + draw(st.integers(1, 8))] = b""
        else:
            span = data[at : at + draw(st.integers(1, 12))]
            data[at:at] = span
    return bytes(data), base[1]


@settings(
    max_examples=300,
    deadline=None,
    suppress_health_check=[HealthCheck.function_scoped_fixture, HealthCheck.too_slow],
)
@given(mutated_documents())
def test_mutated_documents_agree_with_lxml(read_records, tmp_path, case):
    data, fmt = case
    (result,) = read_verdicts(read_records, tmp_path, [data], fmt)
    error = result.get("error", "")
    if is_vocabulary_error(error):
        return
    ours = "error" not in result
    theirs = lxml_accepts(data)
    if ours and not theirs and uses_namespace_prefixes(data):
        return  # prefixes are not checked: units are recognised by local name
    if ours and not theirs and declares_unknown_encoding(data):
        return  # an encoding label nobody knows leaves UTF-8
    if ours and not theirs and lxml_refuses_only_namespace_names(data):
        return  # a namespace name need not be a URI for the document to be well formed
    if theirs and not ours and is_entity_refusal(error):
        return  # entities are refused, never expanded (lxml leaves a doctype's to the DTD)
    assert ours == theirs, (data, error)


def lxml_units(path, fmt):
    """(source, first target) texts of each unit, by lxml; the oracle for real files."""
    units = []
    unit_tag = "tu" if fmt == "tmx" else "trans-unit"
    for _, element in etree.iterparse(str(path), events=("end",)):
        if etree.QName(element).localname != unit_tag:
            continue
        if fmt == "tmx":
            segs = [
                (
                    "".join(tuv.find("seg").itertext()),
                    tuv.get("{http://www.w3.org/XML/1998/namespace}lang"),
                )
                for tuv in element
                if etree.QName(tuv).localname == "tuv"
            ]
            units.append((segs[0][0], segs[1][0] if len(segs) > 1 else None))
        else:
            texts = {etree.QName(c).localname: "".join(c.itertext()) for c in element}
            units.append((texts.get("source", ""), texts.get("target")))
        element.clear()
    return units


def our_units(result, fmt):
    units = []
    for _complex, _uid, source, target, targets, *_ in result["records"]:
        if fmt == "tmx":
            units.append((source, targets[0][1] if targets else None))
        else:
            units.append(
                (source, target if target is not None else (targets[0][1] if targets else None))
            )
    return units


def reencoded(path, tmp_path, encoding):
    """The file re-encoded, its declaration naming the new encoding; characters the
    encoding lacks become character references (legal in texts and attribute values)."""
    text = path.read_text("utf-8")
    text = re.sub(r'encoding="[^"]*"', f'encoding="{encoding}"', text, count=1)
    if encoding == "UTF-16":
        data = codecs.BOM_UTF16_LE + text.encode("utf-16-le")
    else:
        data = text.encode(encoding, errors="xmlcharrefreplace")
    out = tmp_path / f"{path.stem}.{encoding}{path.suffix}"
    out.write_bytes(data)
    return out


@pytest.mark.parametrize(
    "fmt,folder,pattern", [("tmx", "tmx", "*.tmx"), ("xliff", "xliff", "*.xlf")]
)
def test_real_files_in_three_encodings(read_records, corpus, tmp_path, fmt, folder, pattern):
    files = sorted((corpus / folder).glob(pattern))
    assert files
    for path in files:
        variants = [
            path,
            reencoded(path, tmp_path, "UTF-16"),
            reencoded(path, tmp_path, "ISO-8859-1"),
        ]
        results = read_records(variants, fmt=fmt)
        for result in results:
            assert "error" not in result, result
        utf8, utf16, latin1 = results
        assert utf16["encoding"] == "UTF-16LE"
        assert latin1["encoding"] == "windows-1252"
        assert our_units(utf8, fmt) == lxml_units(path, fmt)
        assert utf16["header"] == utf8["header"]
        assert latin1["header"] == utf8["header"]
        # Transcoded input hands out the same records; UTF-16 even the same fragment bytes.
        assert utf16["records"] == utf8["records"]
        assert [r[:7] for r in latin1["records"]] == [r[:7] for r in utf8["records"]]


def test_batches_cover_real_files_in_order(read_records, corpus):
    path = sorted((corpus / "tmx").glob("*.tmx"))[0]
    whole, small = read_records([path], batch=16384)[0], read_records([path], batch=7)[0]
    assert whole["records"] == small["records"]
    assert set(small["batches"][:-1]) == {7}


def test_billion_laughs_and_external_entities_are_neither_expanded_nor_fetched(
    read_records, tmp_path
):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(0.5)
    port = listener.getsockname()[1]
    connections = []

    def accept():
        try:
            connections.append(listener.accept())
        except OSError:
            pass

    watcher = threading.Thread(target=accept)
    watcher.start()
    levels = "".join(
        f'<!ENTITY lol{i} "{("&lol" + str(i - 1) + ";") * 10}">\n' for i in range(1, 10)
    )
    doctype = (
        f'<!DOCTYPE tmx [\n<!ENTITY lol0 "lol">\n{levels}'
        f'<!ENTITY xxe SYSTEM "http://127.0.0.1:{port}/secret">\n'
        '<!ENTITY file SYSTEM "file:///etc/passwd">\n'
        f'<!ENTITY % remote SYSTEM "http://127.0.0.1:{port}/dtd"> %remote;\n]>\n'
    )
    documents = {
        "lol9": "<tmx><body><tu><tuv xml:lang='en'><seg>&lol9;</seg></tuv></tu></body></tmx>",
        "xxe": "<tmx><body><tu><tuv xml:lang='en'><seg>&xxe;</seg></tuv></tu></body></tmx>",
        "file": "<tmx><body><tu tuid='&file;'/></body></tmx>",
    }
    paths = []
    for name, body in documents.items():
        path = tmp_path / f"{name}.tmx"
        path.write_text('<?xml version="1.0"?>\n' + doctype + body)
        paths.append(path)
    lol9, xxe, file_ = read_records(paths)
    watcher.join()
    listener.close()
    assert lol9["error"] == "unresolved XML entity reference: &lol9;"
    assert xxe["error"] == "unresolved XML entity reference: &xxe;"
    assert file_["error"] == "cannot unescape XML attribute value: unresolved entity &file;"
    assert connections == []
