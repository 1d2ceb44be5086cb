"""A file that cannot be read as the reader's format: whatever the reader, and whether the
file is read whole, streamed or iterated on an event loop, the error names the file. An
OSError keeps its class and errno and has the file as its file name; an argument refused
while a file is read names no file."""

import asyncio
import errno
import json
import os

import pytest

import pavix

XLIFF_HEAD = (
    '<?xml version="1.0"?><xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file source-language="en" target-language="de" datatype="plaintext" original="x"><body>'
)


def _write(folder, name, content):
    path = folder / name
    if isinstance(content, bytes):
        path.write_bytes(content)
    else:
        path.write_text(content, encoding="utf-8")
    return path


# Each bad input, made in the test's folder; its oracle, where the interpreter's own tools
# judge it, asserts that it is as bad as its name says.
BAD_INPUTS = {
    "folder": lambda folder: (folder / "messages.po").mkdir() or folder / "messages.po",
    "malformed XML": lambda folder: _write(
        folder,
        "malformed.xlf",
        XLIFF_HEAD + '<trans-unit id="1"><source>a</source><target>b</trans-unit>'
        "</body></file></xliff>",
    ),
    "undeclared prefix": lambda folder: _write(
        folder,
        "prefixed.xlf",
        XLIFF_HEAD + '<trans-unit id="1"><source>a</source><target>b<iws:x/></target>'
        "</trans-unit></body></file></xliff>",
    ),
    "malformed JSON": lambda folder: _write(folder, "malformed.json", '{"menu" "Open"}'),
    "Windows-1252 CSV": lambda folder: _write(
        folder, "review.csv", "source,target\nCoffee,Caf\u00e9\n".encode("cp1252")
    ),
    "text named .zip": lambda folder: _write(folder, "package.zip", "not a package\n"),
    "text named .xlsx": lambda folder: _write(folder, "sheet.xlsx", "not a package\n"),
    "text named .docx": lambda folder: _write(folder, "letter.docx", "not a package\n"),
}

READERS = [
    "po",
    "tmx",
    "tmx_parallel",
    "xliff",
    "csv",
    "xlsx",
    "json_i18n",
    "html",
    "idml",
    "docx",
    "pptx",
    "pavix",
    "pavix_json",
    "file",
]

# What must fail: every reader on a folder, and each format's reader on the input that is
# broken in that format's own way (the others may read some inputs, as HTML reads any text).
MUST_FAIL = {
    **{(reader, "folder"): True for reader in READERS},
    ("xliff", "malformed XML"): True,
    ("xliff", "undeclared prefix"): True,
    ("file", "malformed XML"): True,
    ("file", "undeclared prefix"): True,
    ("json_i18n", "malformed JSON"): True,
    ("pavix_json", "malformed JSON"): True,
    ("file", "malformed JSON"): True,
    ("csv", "Windows-1252 CSV"): True,
    ("file", "Windows-1252 CSV"): True,
    **{
        (reader, text): True
        for reader in ("xlsx", "idml", "docx", "pptx")
        for text in ("text named .zip", "text named .xlsx", "text named .docx")
    },
}


def _drained(result):
    """Reads what a call returned to its end: a document, a stream or an asynchronous
    iterator."""
    items = getattr(result, "items", result)
    if hasattr(items, "__aiter__"):

        async def consume():
            return [item async for item in items]

        return asyncio.run(consume())
    if hasattr(items, "__next__"):
        return list(items)
    return result


FORMS = {
    "parse": lambda name: getattr(pavix.parse, name),
    "stream": lambda name: getattr(pavix.stream, name, None),
    "async": lambda name: getattr(pavix.parse.async_, name, None),
}


def test_the_bad_inputs_are_what_their_names_say(tmp_path):
    paths = {name: make(tmp_path) for name, make in BAD_INPUTS.items()}
    assert paths["folder"].is_dir()
    with pytest.raises(json.JSONDecodeError):
        json.loads(paths["malformed JSON"].read_text(encoding="utf-8"))
    with pytest.raises(UnicodeDecodeError):
        paths["Windows-1252 CSV"].read_bytes().decode("utf-8")
    from xml.etree import ElementTree

    for broken in ("malformed XML", "undeclared prefix"):
        with pytest.raises(ElementTree.ParseError):
            ElementTree.parse(paths[broken])
    import zipfile

    for text in ("text named .zip", "text named .xlsx", "text named .docx"):
        assert not zipfile.is_zipfile(paths[text])


@pytest.mark.parametrize("form", list(FORMS))
@pytest.mark.parametrize("reader", READERS)
def test_every_read_failure_names_the_file(tmp_path, reader, form):
    read = FORMS[form](reader)
    if read is None:
        pytest.skip(f"pavix has no {form} form of {reader}")
    failures = {}
    for name, make in BAD_INPUTS.items():
        path = make(tmp_path)
        try:
            _drained(read(str(path)))
        except Exception as error:  # noqa: BLE001 - the error is what is judged
            failures[name] = (error, path)
    missing = [name for (named, name) in MUST_FAIL if named == reader and name not in failures]
    assert missing == [], f"{form} {reader} read {missing} without an error"
    for name, (error, path) in failures.items():
        assert isinstance(error, ValueError | TypeError | OSError), (name, repr(error))
        if isinstance(error, OSError) and error.filename is not None:
            assert error.filename == str(path), (name, repr(error))
            assert error.errno is not None, (name, repr(error))
        else:
            assert str(path) in str(error), (name, repr(error))
    if "folder" in failures and reader != "file":
        error, path = failures["folder"]
        assert isinstance(error, IsADirectoryError), repr(error)
        assert (error.errno, error.filename) == (errno.EISDIR, str(path))


def test_a_target_file_that_fails_is_named_not_its_source(tmp_path):
    source = _write(tmp_path, "en.json", json.dumps({"menu": {"open": "Open"}}))
    target = BAD_INPUTS["malformed JSON"](tmp_path)
    with pytest.raises(json.JSONDecodeError) as raised:
        pavix.parse.json_i18n(str(source), "en", "de", target_filepath=str(target))
    assert str(raised.value).startswith(f"{target}: ")
    assert str(source) not in str(raised.value)


@pytest.mark.parametrize(
    "syntaxes",
    [["\udc80"], ["python", "c\udc80"], ["no such syntax"]],
    ids=["lone surrogate", "surrogate after a known name", "unknown name"],
)
@pytest.mark.parametrize("reader", ["po", "csv", "xliff"])
def test_a_placeholder_syntax_no_engine_knows_is_refused_naming_no_file(tmp_path, reader, syntaxes):
    from small_inputs import small_inputs

    path = small_inputs(tmp_path)[reader]
    with pytest.raises(ValueError) as raised:
        getattr(pavix.parse, reader)(path, placeholder_syntaxes=syntaxes)
    assert not isinstance(raised.value, UnicodeError)
    assert str(raised.value).startswith("unknown placeholder syntax ")
    assert path not in str(raised.value)


# Each writer by its name, with the suffix of its output.
WRITERS = ["po", "tmx", "xliff", "csv", "xlsx", "json_i18n", "html", "pavix", "json"]
SUFFIXES = {"xliff": "xlf", "json_i18n": "json"}
ROADS = [("write", name) for name in WRITERS] + [
    ("facade", suffix) for suffix in ("po", "tmx", "xlf", "csv", "xlsx", "html", "pavix", "json")
]


@pytest.mark.parametrize(("road", "name"), ROADS)
def test_a_file_in_the_place_of_the_output_folder_is_no_folder(tmp_path, road, name):
    from pavix.data.structure import BaseStructure, Data
    from pavix.logic import Pavix

    document = BaseStructure("en", "de", {"a": Data("Open", "Öffnen")})
    parent = _write(tmp_path, "notes", "kept\n")
    with pytest.raises(NotADirectoryError) as raised:
        if road == "write":
            suffix = SUFFIXES.get(name, name)
            getattr(pavix.write, name)(document, str(parent / f"out.{suffix}"))
        else:
            Pavix(document).output(str(parent / f"out.{name}"))
    assert (raised.value.errno, raised.value.filename) == (errno.ENOTDIR, str(parent))
    assert parent.read_text(encoding="utf-8") == "kept\n"
    assert os.listdir(tmp_path) == ["notes"]
