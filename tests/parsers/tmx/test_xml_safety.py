"""Documents that try to make the reader fetch or substitute something are read as they are."""

import http.server
import io
import threading
import time
import urllib.request

import pytest
from lxml import etree

from pavix.parsers.tmx.xml_utils import iterparse_safe

SECRET = "TOP-SECRET-CONTENT"


class RecordingServer(http.server.ThreadingHTTPServer):
    """A loopback server that records every request and answers with the secret."""

    daemon_threads = True

    def __init__(self):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            timeout = 2

            def do_GET(self):  # noqa: N802 - the library's name
                server.requests.append(self.path)
                body = (
                    f'<!ENTITY secret "{SECRET}"><!ATTLIST r injected CDATA "{SECRET}">'
                    if self.path.endswith(".dtd")
                    else SECRET
                ).encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        self.timeout = 2


@pytest.fixture
def server():
    httpd = RecordingServer()
    thread = threading.Thread(
        target=httpd.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True
    )
    thread.start()
    try:
        yield httpd
    finally:
        httpd.shutdown()
        httpd.server_close()
        thread.join(timeout=5)


def hostile_documents(port, secret_file):
    base = f"http://127.0.0.1:{port}"
    return {
        "external entity": (
            f'<!DOCTYPE r [<!ENTITY ext SYSTEM "{base}/entity">]><r>before &ext; after</r>'
        ),
        "DTD on the network": f'<!DOCTYPE r SYSTEM "{base}/doc.dtd"><r>&secret;</r>',
        "parameter entity": (
            f'<!DOCTYPE r [<!ENTITY % remote SYSTEM "{base}/p.dtd"> %remote;]><r>&secret;</r>'
        ),
        "local file entity": (
            f'<!DOCTYPE r [<!ENTITY ext SYSTEM "{secret_file.as_uri()}">]><r>&ext;</r>'
        ),
    }


@pytest.fixture
def secret_file(tmp_path):
    path = tmp_path / "secret.txt"
    path.write_text(SECRET)
    return path


@pytest.mark.parametrize(
    "name", ["external entity", "DTD on the network", "parameter entity", "local file entity"]
)
@pytest.mark.parametrize("as_path", [False, True])
def test_nothing_is_fetched_and_nothing_substituted(server, secret_file, tmp_path, name, as_path):
    document = hostile_documents(server.server_address[1], secret_file)[name].encode()
    if as_path:
        path = tmp_path / "doc.xml"
        path.write_bytes(document)
        source = str(path)
    else:
        source = io.BytesIO(document)
    root = None
    for _event, element in iterparse_safe(source, ("end",)):
        root = element
    time.sleep(0.1)  # a request in flight would reach the server by now
    assert server.requests == []
    serialized = etree.tostring(root, encoding="unicode")
    assert SECRET not in serialized and "injected" not in serialized
    assert any(isinstance(node, etree._Entity) for node in root)


def test_the_probes_are_live(server, secret_file):
    # The server records a request that does reach it, and a parser that substitutes
    # external entities does put the secret into the text: the checks above can fail.
    port = server.server_address[1]
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/probe", timeout=2) as response:
        assert response.read().decode() == SECRET
    assert server.requests == ["/probe"]
    document = hostile_documents(port, secret_file)["local file entity"].encode()
    parser = etree.XMLParser(load_dtd=True, resolve_entities=True)
    assert etree.fromstring(document, parser).text == SECRET


def test_entity_expansion_bomb_is_never_expanded():
    entities = "".join(f'<!ENTITY e{i} "{f"&e{i - 1};" * 10}">' for i in range(1, 10))
    document = f'<!DOCTYPE r [<!ENTITY e0 "lol">{entities}]><r>&e9;</r>'.encode()
    started = time.perf_counter()
    try:
        ((_event, root),) = list(iterparse_safe(io.BytesIO(document), ("end",)))
    except etree.XMLSyntaxError as refused:  # the library may refuse such a document outright
        assert "amplification" in str(refused)
    else:
        assert [node.text for node in root] == ["&e9;"]
    assert time.perf_counter() - started < 1.0
