"""The translation spool of a built-in DOCX rewrite, closed by another thread while the
rewrite reads it without the interpreter lock (reached at the rewrite's cancellation test,
which runs interpreter code): the close is refused and changes nothing, and the package
holds every translation. Runs in a child process judged by its exit status (see
mid_call_close)."""

import zipfile

from lxml import etree
from mid_call_close import BORROWED, run_child
from office_packages import W, docx_package, word_body, word_paragraph

TEXTS = ["First paragraph", "Second paragraph", "Third paragraph"]

CHILD = """
import asyncio, sys
import pavix._output.atomic as atomic
from mid_call_close import close_while_inside, frame_local, pause
from pavix.exporters import export_docx_async
from pavix.importers import import_docx

source, output = sys.argv[1:]
document = import_docx(source)
for unit in document.data.values():
    unit.target = "T:" + unit.source
checked = atomic.raise_if_cancelled

def watched(cancellation):
    # The rewrite's own test, once its spool is made (the spool's loading tests it too).
    caller = sys._getframe(1)
    if caller.f_code.co_name == "_rewrite_package_into" and "spool" in caller.f_locals:
        pause()
    return checked(cancellation)

atomic.raise_if_cancelled = watched
close_while_inside(
    lambda: frame_local("_rewrite_package_into", "spool"),
    lambda: asyncio.run(export_docx_async(document, output, source)),
)
"""


def test_close_from_another_thread_is_refused_and_the_rewrite_completes(tmp_path, monkeypatch):
    monkeypatch.setenv("PAVIX_OFFICE_BACKEND", "python")  # the built-in rewriter and its spool
    source = tmp_path / "letter.docx"
    source.write_bytes(docx_package(word_body("".join(word_paragraph(t) for t in TEXTS))))
    output = tmp_path / "translated.docx"
    report = run_child(CHILD, str(source), str(output))
    assert report["close"] == BORROWED
    assert report["error"] is None
    with zipfile.ZipFile(output) as package:
        body = etree.fromstring(package.read("word/document.xml"))
    paragraphs = [
        "".join(p.xpath(".//w:t/text()", namespaces={"w": W})) for p in body.iter(f"{{{W}}}p")
    ]
    assert paragraphs == ["T:" + text for text in TEXTS]
