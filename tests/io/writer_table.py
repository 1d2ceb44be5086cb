"""Every writer, exporter and regeneration of the public API, each as one call that writes a
small translated document to a given path, with the sources and originals it needs built in
a folder of its own. Shared by the tests of what outputs do with the file system."""

import csv
import hashlib
import json
import os
import zipfile
from pathlib import Path

import openpyxl

from pavix import Pavix
from pavix import parse as pavix_parse
from pavix import stream as pavix_stream
from pavix.parse import write
from pavix.parse.write import regen

OFFICE_W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
OFFICE_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
OFFICE_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
OFFICE_CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def source_texts(units):
    return [f"Hello world {n}" for n in range(units)]


def varied_texts(units, digests=4):
    """Texts of a few hundred characters that compress about as well as prose does (a package
    of them is not tiny): ``digests`` hexadecimal digests each."""
    return [
        f"Text {n} "
        + " ".join(hashlib.sha256(f"{n}.{d}".encode()).hexdigest() for d in range(digests))
        for n in range(units)
    ]


def _package(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in parts.items():
            archive.writestr(name, content)
    return path


def _docx(folder, texts):
    body = "".join(f"<w:p><w:r><w:t>{text}</w:t></w:r></w:p>" for text in texts)
    main = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"
    types = (
        f'<Types xmlns="{OFFICE_CT}"><Override PartName="/word/document.xml" '
        f'ContentType="{main}"/></Types>'
    )
    document = f'<w:document xmlns:w="{OFFICE_W}"><w:body>{body}</w:body></w:document>'
    return _package(
        folder / "source.docx", {"[Content_Types].xml": types, "word/document.xml": document}
    )


def _pptx(folder, texts):
    body = "".join(f"<a:p><a:r><a:t>{text}</a:t></a:r></a:p>" for text in texts)
    main = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"
    types = (
        f'<Types xmlns="{OFFICE_CT}"><Override PartName="/ppt/presentation.xml" '
        f'ContentType="{main}"/></Types>'
    )
    slide = (
        f'<p:sld xmlns:p="{OFFICE_P}" xmlns:a="{OFFICE_A}"><p:cSld><p:spTree><p:sp><p:txBody>'
        f"{body}</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"
    )
    return _package(
        folder / "source.pptx", {"[Content_Types].xml": types, "ppt/slides/slide1.xml": slide}
    )


def _idml(folder, texts):
    paragraphs = "".join(
        '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
        f"<Content>{text}</Content></CharacterStyleRange></ParagraphStyleRange>"
        for text in texts
    )
    story = (
        '<?xml version="1.0"?><idPkg:Story xmlns:idPkg="x">'
        f"<Story>{paragraphs}</Story></idPkg:Story>"
    )
    path = folder / "source.idml"
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
        archive.writestr("Stories/Story_u1.xml", story, zipfile.ZIP_DEFLATED)
    return path


def _html(folder, texts):
    path = folder / "source.html"
    paragraphs = "".join(f"<p>{text}</p>" for text in texts)
    path.write_text(f"<html><body>{paragraphs}</body></html>", encoding="utf-8")
    return path


def _po(folder, texts):
    path = folder / "source.po"
    entries = "".join(f'\nmsgid "{text}"\nmsgstr ""\n' for text in texts)
    path.write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
        + entries,
        encoding="utf-8",
    )
    return path


def _json_i18n(folder, texts):
    path = folder / "en.json"
    path.write_text(json.dumps({f"k{n}": text for n, text in enumerate(texts)}), "utf-8")
    return path


def _csv(folder, texts):
    path = folder / "source.csv"
    with open(path, "w", encoding="utf-8", newline="") as stream:
        rows = csv.writer(stream)
        rows.writerow(["source", "target"])
        rows.writerows([text, ""] for text in texts)
    return path


def _xlsx(folder, texts):
    workbook = openpyxl.Workbook(write_only=True)
    sheet = workbook.create_sheet()
    sheet.append(["source", "target"])
    for text in texts:
        sheet.append([text, None])
    path = folder / "source.xlsx"
    workbook.save(path)
    return path


def _xliff(folder, texts):
    path = folder / "source.xlf"
    units = "".join(
        f'<trans-unit id="u{n}"><source>{text}</source></trans-unit>'
        for n, text in enumerate(texts)
    )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><xliff version="1.2" '
        'xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="f" source-language="en" '
        f'target-language="de" datatype="plaintext"><body>{units}</body></file></xliff>',
        encoding="utf-8",
    )
    return path


def _tmx(folder, texts):
    path = folder / "source.tmx"
    units = "".join(
        f'<tu tuid="u{n}"><tuv xml:lang="en"><seg>{text}</seg></tuv>'
        '<tuv xml:lang="de"><seg>alt</seg></tuv></tu>'
        for n, text in enumerate(texts)
    )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header srclang="en" '
        'datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t" '
        f'creationtoolversion="1" o-tmf="t"/><body>{units}</body></tmx>',
        encoding="utf-8",
    )
    return path


def _translated(document):
    """The document with every unit translated: its single target, or the entries of the
    locales it holds (a TMX original brings one), so that no copy of it holds two different
    translations of one locale."""
    for unit in document.data.values():
        if unit.targets:
            for entry in unit.targets.values():
                entry.text = "de: " + unit.source
        else:
            unit.target = "de: " + unit.source
    return document


def _from(reader, make_source, **options):
    def read(folder, texts):
        source = make_source(folder, texts)
        return _translated(reader(os.fspath(source), **options)), source

    return read


def _regeneration(reader, make_source, regenerate):
    """A row regenerating the original ``make_source`` makes, read by ``reader``."""
    return _from(reader, make_source), lambda document, source, path: regenerate(
        document, source, path
    )


def _plain(folder, texts):
    return _from(pavix_parse.po, _po)(folder, texts)


# name -> (how the document is read and which source it needs, how it is written)
WRITERS = {
    "po": (_plain, lambda document, source, path: write.po(document, path)),
    "tmx": (_plain, lambda document, source, path: write.tmx(document, path)),
    "xliff": (_plain, lambda document, source, path: write.xliff(document, path)),
    "csv": (_plain, lambda document, source, path: write.csv(document, path)),
    "xlsx": (_plain, lambda document, source, path: write.xlsx(document, path)),
    "json_i18n": (_plain, lambda document, source, path: write.json_i18n(document, path)),
    "pavix": (_plain, lambda document, source, path: write.pavix(document, path)),
    "html": (_plain, lambda document, source, path: write.html(document, path)),
    "json_dump": (_plain, lambda document, source, path: Pavix(document).output(path)),
    "html_page": (
        _from(pavix_parse.html, _html),
        lambda document, source, path: write.html(document, path, source_html=source),
    ),
    "idml": (
        _from(pavix_parse.idml, _idml),
        lambda document, source, path: write.idml(document, path, source_idml=source),
    ),
    "docx": (
        _from(pavix_parse.docx, _docx),
        lambda document, source, path: write.docx(document, path, source_docx=source),
    ),
    "pptx": (
        _from(pavix_parse.pptx, _pptx),
        lambda document, source, path: write.pptx(document, path, source_pptx=source),
    ),
    # A document's own export of a document not read from a catalogue: the native writer.
    "document_tmx": (
        _from(pavix_parse.xliff, _xliff),
        lambda document, source, path: document.export.tmx(path),
    ),
    "document_xliff": (
        _from(pavix_parse.xliff, _xliff),
        lambda document, source, path: document.export.xliff(path),
    ),
    "regen_po": (_plain, lambda document, source, path: regen.po(document, source, path)),
    "regen_json_i18n": (
        _from(pavix_parse.json_i18n, _json_i18n),
        lambda document, source, path: regen.json_i18n(document, source, path),
    ),
    "regen_csv": _regeneration(pavix_parse.csv, _csv, regen.csv),
    "regen_xlsx": _regeneration(pavix_parse.xlsx, _xlsx, regen.xlsx),
    "regen_xliff": _regeneration(pavix_parse.xliff, _xliff, regen.xliff),
    "regen_tmx": _regeneration(pavix_parse.tmx, _tmx, regen.tmx),
}

# The awaitable twin of each writer (the JSON document dump and a document's own exports have
# none): a coroutine writing the same output, cancellable.
ASYNC_WRITERS = {
    "po": lambda document, source, path: write.async_.po(document, path),
    "tmx": lambda document, source, path: write.async_.tmx(document, path),
    "xliff": lambda document, source, path: write.async_.xliff(document, path),
    "csv": lambda document, source, path: write.async_.csv(document, path),
    "xlsx": lambda document, source, path: write.async_.xlsx(document, path),
    "json_i18n": lambda document, source, path: write.async_.json_i18n(document, path),
    "pavix": lambda document, source, path: write.async_.pavix(document, path),
    "html": lambda document, source, path: write.async_.html(document, path),
    "html_page": lambda document, source, path: write.async_.html(document, path, source),
    "idml": lambda document, source, path: write.async_.idml(document, path, source),
    "docx": lambda document, source, path: write.async_.docx(document, path, source),
    "pptx": lambda document, source, path: write.async_.pptx(document, path, source),
    "regen_po": lambda document, source, path: regen.po_async(document, source, path),
    "regen_json_i18n": lambda document, source, path: regen.json_i18n_async(document, source, path),
    "regen_csv": lambda document, source, path: regen.csv_async(document, source, path),
    "regen_xlsx": lambda document, source, path: regen.xlsx_async(document, source, path),
    "regen_xliff": lambda document, source, path: regen.xliff_async(document, source, path),
    "regen_tmx": lambda document, source, path: regen.tmx_async(document, source, path),
}


# The suffix each output is named with (Pavix.output chooses its writer by it).
SUFFIXES = {
    "po": ".po",
    "tmx": ".tmx",
    "xliff": ".xlf",
    "csv": ".csv",
    "xlsx": ".xlsx",
    "json_i18n": ".json",
    "pavix": ".pavix",
    "html": ".html",
    "json_dump": ".json",
    "html_page": ".html",
    "idml": ".idml",
    "docx": ".docx",
    "pptx": ".pptx",
    "document_tmx": ".tmx",
    "document_xliff": ".xlf",
    "regen_po": ".po",
    "regen_json_i18n": ".json",
    "regen_csv": ".csv",
    "regen_xlsx": ".xlsx",
    "regen_xliff": ".xlf",
    "regen_tmx": ".tmx",
}
PACKAGES = {"xlsx", "idml", "docx", "pptx", "regen_xlsx"}


def prepare(name, folder, units=2, texts=source_texts):
    """The call that writes writer `name`'s output of `units` units to a path, its inputs
    made in `folder` from ``texts(units)``."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    read, write_to = WRITERS[name]
    document, source = read(folder, texts(units))
    return lambda path: write_to(document, source, os.fspath(path))


def prepare_streamed(name, folder, units=2, texts=source_texts, awaited=False):
    """As ``prepare``, the document handed over as a stream whose units the native reader of
    the interchange format gives (it runs no interpreter code per unit), read from a copy of
    the translated document; with ``awaited``, the call returns the awaitable twin's
    coroutine."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    read, write_to = WRITERS[name]
    document, source = read(folder, texts(units))
    copy = folder / "document.pavix"
    write.pavix(document, copy)
    write_to = ASYNC_WRITERS[name] if awaited else write_to
    return lambda path: write_to(pavix_stream.pavix(os.fspath(copy)), source, os.fspath(path))


def prepare_awaited(name, folder, units=2, texts=source_texts):
    """As ``prepare``, the call returning the awaitable twin's coroutine."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    read, _ = WRITERS[name]
    document, source = read(folder, texts(units))
    return lambda path: ASYNC_WRITERS[name](document, source, os.fspath(path))
