"""Paths, as a user passes them: every path argument of the public modules and the facade
takes any os.PathLike, in mappings and lists too, and refuses anything else naming its call
and its argument (and the key or item refused)."""

import asyncio
import inspect
import json
import subprocess
import sys
from pathlib import Path

import pytest

import pavix
import pavix.convert
import pavix.parse
import pavix.parse.async_
import pavix.parse.write
import pavix.quick_parse.async_
import pavix.stream
import pavix.stream.async_
from pavix import Pavix

MODULES = (
    pavix.parse,
    pavix.parse.async_,
    pavix.stream,
    pavix.stream.async_,
    pavix.convert,
    pavix.quick_parse.async_,
    pavix.parse.write,
    pavix.parse.write.async_,
    pavix.parse.write.regen,
)
# The parameters that name a file or a folder (a path, a mapping or an iterable of paths, an
# Office package).
PATH_PARAMETERS = {
    "filepath",
    "filepaths",
    "source_filepath",
    "target_filepath",
    "target_filepaths",
    "original_filepath",
    "output_path",
    "source",
    "target",
    "output",
    "source_json",
    "target_tmx",
    "target_xliff",
    "source_html",
    "source_idml",
    "source_docx",
    "source_pptx",
}
CATALOGUE = 'msgid ""\nmsgstr ""\n"Language: de\\n"\n\nmsgid "Open"\nmsgstr "Öffnen"\n'


def _path_arguments():
    for module in MODULES:
        for name in module.__all__:
            function = getattr(module, name)
            if not inspect.isfunction(inspect.unwrap(function)):
                continue
            for parameter in inspect.signature(function).parameters:
                if parameter in PATH_PARAMETERS:
                    label = f"{module.__name__.removeprefix('pavix.')}.{name}({parameter})"
                    yield pytest.param(function, parameter, id=label)


def _run(result):
    """Runs what an asynchronous form returns: its awaitable or its iterator."""
    if inspect.isawaitable(result):
        return asyncio.run(result)
    if hasattr(result, "__aiter__"):

        async def drain():
            return [item async for item in result]

        return asyncio.run(drain())
    return result


@pytest.fixture(scope="module")
def document(tmp_path_factory):
    path = tmp_path_factory.mktemp("document") / "messages.po"
    path.write_text(CATALOGUE, encoding="utf-8")
    return pavix.parse.po(path, progress=False)


@pytest.mark.parametrize(("function", "parameter"), list(_path_arguments()))
def test_a_path_argument_refuses_a_non_path_naming_its_call_and_itself(
    function, parameter, document, tmp_path
):
    arguments = {}
    for name, declared in inspect.signature(function).parameters.items():
        if name == parameter:
            arguments[name] = 3.5
        elif name == "document":
            arguments[name] = document
        elif declared.default is inspect.Parameter.empty:
            arguments[name] = str(tmp_path / "absent")
    with pytest.raises(TypeError) as caught:
        _run(function(**arguments))
    message = str(caught.value)
    assert f"argument '{parameter}': " in message
    assert message.split(": argument")[0].removesuffix("()").endswith(function.__name__)
    assert list(tmp_path.iterdir()) == []


@pytest.fixture
def catalogues(tmp_path):
    source = tmp_path / "messages.pot"
    source.write_text(CATALOGUE.replace("Öffnen", ""), encoding="utf-8")
    german = tmp_path / "de.po"
    german.write_text(CATALOGUE, encoding="utf-8")
    return source, german


@pytest.fixture
def json_files(tmp_path):
    source = tmp_path / "en.json"
    source.write_text(json.dumps({"open": "Open"}), encoding="utf-8")
    german = tmp_path / "de.json"
    german.write_text(json.dumps({"open": "Öffnen"}), encoding="utf-8")
    return source, german


def _targets(document):
    return {
        unit_id: {locale: target.text for locale, target in (unit.targets or {}).items()}
        for unit_id, unit in document.data.items()
    }


@pytest.mark.parametrize("as_path", [Path, str], ids=["Path", "str"])
@pytest.mark.parametrize(
    "read",
    [
        lambda files: pavix.parse.json_i18n(files[0], "en", "de", target_filepath=files[1]),
        lambda files: pavix.parse.json_i18n(files[0], "en", target_filepaths={"de": files[1]}),
        lambda files: pavix.stream.json_i18n(files[0], "en", "de", target_filepath=files[1]),
    ],
    ids=["json_i18n target_filepath", "json_i18n target_filepaths", "stream target_filepath"],
)
def test_a_json_target_file_may_be_any_path(read, as_path, json_files):
    document = read(tuple(as_path(path) for path in json_files))
    units = dict(document.data.items()) if hasattr(document, "data") else dict(document.items)
    assert {unit_id: unit.target or unit.targets["de"].text for unit_id, unit in units.items()} == {
        "open": "Öffnen"
    }


@pytest.mark.parametrize("as_path", [Path, str], ids=["Path", "str"])
def test_po_targets_take_any_path_in_their_mapping(as_path, catalogues):
    source, german = catalogues
    document = pavix.parse.po_targets(as_path(source), {"de": as_path(german)}, progress=False)
    assert _targets(document) == {"Open": {"de": "Öffnen"}}


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (
            lambda source, german: pavix.parse.po_targets(source, german),
            "parse.po_targets(): argument 'target_filepaths': collections.abc.Mapping object "
            "expected; got pathlib.PosixPath",
        ),
        (
            lambda source, german: pavix.parse.po_targets(source, {"de": 3}),
            "parse.po_targets(): argument 'target_filepaths': value of 'de': str or os.PathLike "
            "object expected; got int",
        ),
        (
            lambda source, german: pavix.parse.po_targets(source, {"de": german, 3: german}),
            "parse.po_targets(): argument 'target_filepaths': key 3: str object expected; got int",
        ),
        (
            lambda source, german: pavix.parse.json_i18n(source, target_filepaths={"de": b"x"}),
            "parse.json_i18n(): argument 'target_filepaths': value of 'de': str or os.PathLike "
            "object expected; got bytes",
        ),
        (
            lambda source, german: pavix.parse.files([source, german, None]),
            "parse.files(): argument 'filepaths': item 2: str or os.PathLike object expected;"
            " got None",
        ),
    ],
)
def test_a_refused_key_value_or_item_is_named(call, message, catalogues):
    with pytest.raises(TypeError) as caught:
        call(*catalogues)
    assert str(caught.value) == message


def test_files_of_nothing_imports_nothing():
    code = (
        "import sys, pavix.parse\n"
        "before = set(sys.modules)\n"
        "assert pavix.parse.files([]) == []\n"
        "print(sorted(set(sys.modules) - before))\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "[]"


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda tmp: Pavix.parse(3.5), "Pavix.parse(): argument 'filepath': "),
        (lambda tmp: Pavix.to_jsonl(3.5, tmp), "Pavix.to_jsonl(): argument 'filepath': "),
        (lambda tmp: Pavix.to_json(tmp / "a.po", b"o"), "Pavix.to_json(): argument 'output': "),
        (
            lambda tmp: asyncio.run(Pavix.to_json_async(None, tmp)),
            "Pavix.to_json_async(): argument 'filepath': ",
        ),
        (
            lambda tmp: asyncio.run(Pavix.to_jsonl_async(tmp / "a.po", 3.5)),
            "Pavix.to_jsonl_async(): argument 'output': ",
        ),
    ],
)
def test_the_facade_names_its_call_in_a_refusal(call, message, tmp_path):
    with pytest.raises(TypeError, match="^" + message.replace("(", r"\(").replace(")", r"\)")):
        call(tmp_path)


def test_the_facade_writes_to_any_path_and_refuses_a_non_path(document, tmp_path):
    facade = Pavix(document)
    facade.output(tmp_path / "out.po")
    assert "Öffnen" in (tmp_path / "out.po").read_text(encoding="utf-8")
    with pytest.raises(TypeError, match=r"^Pavix\.output\(\): argument 'filepath': "):
        facade.output(3.5)
