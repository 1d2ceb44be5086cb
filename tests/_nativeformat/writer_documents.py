"""Small documents for the native writers, and the outside tools that judge their files."""

import shutil
import subprocess
from pathlib import Path

from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    Plural,
    TargetData,
    TranslationStatus,
)

GOLDEN = Path(__file__).resolve().parents[1] / "data" / "native_writers"

TRANSLATOR = {"po_comment_kind": "translator"}
EXTRACTED = {"po_comment_kind": "extracted"}


def document(data, *, source="en", target="de", targets=None, extensions=None, **fields):
    return BaseStructure(
        source_locale=source,
        target_locale=target,
        data=data,
        target_locales=tuple(targets if targets is not None else ([target] if target else [])),
        extensions=dict(extensions or {}),
        **fields,
    )


def catalogue_document():
    """A document as the PO reader makes it of a small German catalogue."""
    metadata = (
        '{"Language":"de","Plural-Forms":"nplurals=2; plural=(n != 1);",'
        '"Project-Id-Version":"demo 1.0"}'
    )
    data = {
        "Hello": Data(
            "Hello",
            target="Hallo",
            status=TranslationStatus.TRANSLATED,
            comments=[
                Comment("greeting\nsecond line", extensions=TRANSLATOR),
                Comment("shown at start", extensions=EXTRACTED),
            ],
            extensions={
                "po_msgid": "Hello",
                "references": "src/app.c:10 src/app.c:22, doc/guide.txt",
                "flags": "c-format",
            },
        ),
        "menu\x04Open": Data(
            "Open",
            target="Öffnen",
            status=TranslationStatus.DRAFT,
            extensions={"po_msgid": "Open", "po_msgctxt": "menu", "po_previous": 'msgid "Opem"'},
        ),
        "files": Data(
            "%d file",
            target="%d Datei",
            plural=Plural("%d files", extensions={"gettext_index": "0"}),
            extensions={
                "po_msgid": "%d file",
                "po_msgid_plural": "%d files",
                "po_entry_index": "2",
                "flags": "c-format",
            },
        ),
        "files[1]": Data(
            "%d files",
            target="%d Dateien",
            plural=Plural("%d files", extensions={"gettext_index": "1"}),
            extensions={
                "po_msgid": "%d file",
                "po_msgid_plural": "%d files",
                "po_entry_index": "2",
                "flags": "c-format",
            },
        ),
        "escapes": Data(
            "Tab\there \"quoted\" back\\slash\nnext <b>&amp;</b> 'it'",
            target="Tab\tda \"zitiert\" rück\\strich\nnächste <b>&amp;</b> 'es'",
            extensions={
                "po_msgid": "Tab\there \"quoted\" back\\slash\nnext <b>&amp;</b> 'it'",
                "pavix_unit_id": "custom.id",
            },
        ),
        "untranslated": Data("Not yet", target="", extensions={"po_msgid": "Not yet"}),
    }
    return document(
        data,
        extensions={
            "input_format": "po",
            "po_import_mode": "gettext",
            "po_metadata_json": metadata,
            "po_header_translator_comments": "German translation.\nCopyright holders.",
            "po_header_flags": "fuzzy",
        },
    )


def generic_document():
    """A document of no catalogue origin: keys of a JSON source, targets by locale."""
    data = {
        "greeting": Data(
            "Hello <b>\"world\"</b> & 'you'",
            target="Hallo <b>\"Welt\"</b> & 'du'",
            status=TranslationStatus.TRANSLATED,
            extensions={"data_type": "html"},
        ),
        "items[0]": Data(
            "first\tline\r\nsecond",
            targets={"de": TargetData("erste\tZeile\r\nzweite", status=TranslationStatus.APPROVED)},
            status=TranslationStatus.NEW,
            extensions={"space": "preserve"},
        ),
        "items[1]": Data("second item"),
        "blank": Data("Nothing", targets={"de": TargetData("")}),
    }
    return document(
        data,
        export_timestamp="20260101T000000Z",
        extensions={"property.domain": "demo", "property.a-note": "x\ty"},
    )


def tool(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def assert_accepted(path):
    """The outside validator of the file's format accepts it."""
    path = Path(path)
    if path.suffix == ".po":
        result = tool(shutil.which("msgfmt"), "-c", "--check-format", "-o", "/dev/null", str(path))
    else:
        result = tool(shutil.which("xmllint"), "--noout", str(path))
    assert result.returncode == 0, result.stderr
    # msgfmt -c names the standard header fields a catalogue lacks; a document that carries
    # no such metadata cannot have them, and nothing else may be reported.
    complaints = [
        line
        for line in result.stderr.splitlines()
        if not (line.endswith("missing in header") and ": warning: header field " in line)
    ]
    assert complaints == [], result.stderr
