"""Small documents for the native writers, and the outside tools that judge their files."""

import shutil
import subprocess
from pathlib import Path

import corpus_lookup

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


def corpus_dir():
    """The shared corpus (PAVIX_CORPUS, else a shared/corpus folder above the tests), or None."""
    try:
        return corpus_lookup.corpus_dir()
    except FileNotFoundError:
        return None


def document_from_catalogue(entries):
    """A polib catalogue as the units the PO reader makes of it: PO fields in extensions,
    one unit per plural form, comments tagged with their kind."""
    import json

    data = {}
    live = [entry for entry in entries if not entry.obsolete]
    for number, entry in enumerate(live):
        unit_id = entry.msgid if entry.msgctxt is None else f"{entry.msgctxt}\x04{entry.msgid}"
        extensions = {"po_msgid": entry.msgid, "po_entry_index": str(number)}
        if entry.msgctxt is not None:
            extensions["po_msgctxt"] = entry.msgctxt
        flags = [flag for flag in entry.flags if flag != "fuzzy"]
        if flags:
            extensions["flags"] = ", ".join(flags)
        if entry.occurrences:
            extensions["references"] = " ".join(
                f"{path}:{line}" if line else path for path, line in entry.occurrences
            )
        comments = []
        if entry.tcomment:
            comments.append(Comment(entry.tcomment, extensions=TRANSLATOR))
        if entry.comment:
            comments.append(Comment(entry.comment, extensions=EXTRACTED))
        fuzzy = "fuzzy" in entry.flags
        if not entry.msgid_plural:
            status = TranslationStatus.DRAFT if fuzzy else TranslationStatus.TRANSLATED
            data[unit_id] = Data(
                entry.msgid,
                target=entry.msgstr,
                status=status if entry.msgstr else TranslationStatus.NEW,
                comments=comments,
                extensions=extensions,
            )
            continue
        extensions["po_msgid_plural"] = entry.msgid_plural
        for index, text in sorted(entry.msgstr_plural.items()):
            data[unit_id if index == 0 else f"{unit_id}[{index}]"] = Data(
                entry.msgid if index == 0 else entry.msgid_plural,
                target=text,
                plural=Plural(entry.msgid_plural, extensions={"gettext_index": str(index)}),
                status=TranslationStatus.DRAFT if fuzzy else TranslationStatus.TRANSLATED,
                comments=comments if index == 0 else [],
                extensions=extensions,
            )
    metadata = json.dumps(dict(sorted(entries.metadata.items())), separators=(",", ":"))
    language = entries.metadata.get("Language") or None
    return document(
        data,
        target=language,
        extensions={
            "input_format": "po",
            "po_import_mode": "gettext",
            "po_metadata_json": metadata,
            **({"po_header_translator_comments": entries.header} if entries.header else {}),
        },
    )
