"""What importing a public module loads, seen from a fresh interpreter: not the typing module,
not the message table, none of the shared libraries that only some formats need, which are
mapped into the process at their first use, and only the core extension's submodules that
the import pipeline uses, the others being bound at the first use of one of them (a submodule
of one binding of its own alone, the rest together)."""

import json
import subprocess
import sys

import pytest

# Shared libraries by the start of their file names, as /proc/self/maps lists them.
DEFERRED_LIBRARIES = ("libsqlite3", "libzip", "libxlsxwriter")
# Submodules of the core extension that only some operations use.
DEFERRED_SUBMODULES = ("db", "exporters_xlsx", "io", "matching", "office_worker", "tabular")

_REPORT = """
import json, os, sys
{code}
with open("/proc/self/maps") as maps:
    mapped = {{os.path.basename(line.split()[-1]) for line in maps if "/" in line}}
print(json.dumps({{
    "modules": sorted(sys.modules),
    "libraries": sorted(
        name for name in mapped if name.startswith({libraries!r})
    ),
    "core": sorted(vars(sys.modules.get("pavix.pavixcore", json))),
    "filled": sorted(
        name for name, value in vars(sys.modules.get("pavix.pavixcore", json)).items()
        if type(value) is type(json) and any(not key.startswith("_") for key in vars(value))
    ),
    "waiting": sorted(
        name for name, value in vars(sys.modules.get("pavix.pavixcore", json)).items()
        if type(value) is type(json) and "__getattr__" in vars(value)
    ),
}}))
"""


def loaded_after(code):
    """The modules and deferred libraries a fresh interpreter holds after running ``code``."""
    done = subprocess.run(
        [sys.executable, "-c", _REPORT.format(code=code, libraries=DEFERRED_LIBRARIES)],
        capture_output=True,
        text=True,
        check=True,
    )
    return json.loads(done.stdout.strip().splitlines()[-1])


@pytest.mark.parametrize(
    ("code", "module"),
    [
        ("import pavix.parse", "pavix.parse"),
        ("import pavix; pavix.parse", "pavix.parse"),
        ("import pavix.stream", "pavix.stream"),
        ("import pavix.types", "pavix.types"),
        # Names of the interpreter's own, which tools ask every module for, fill nothing.
        ("import pavix.pavixcore.db\nassert not hasattr(pavix.pavixcore.db, '__all__')", "pavix"),
    ],
)
def test_importing_a_public_module_loads_no_typing_no_message_table_and_no_deferred_library(
    code, module
):
    loaded = loaded_after(code)
    assert module in loaded["modules"]
    assert "typing" not in loaded["modules"]
    assert "pavix._reporting.rows" not in loaded["modules"]
    assert loaded["libraries"] == []
    assert not set(DEFERRED_SUBMODULES) & set(loaded["filled"])


def test_reading_a_po_catalogue_needs_no_deferred_library(tmp_path):
    catalogue = tmp_path / "small.po"
    catalogue.write_text('msgid "Open"\nmsgstr "Ouvrir"\n', encoding="utf-8")
    loaded = loaded_after(f"import pavix; pavix.parse.po({str(catalogue)!r}, progress=False)")
    assert loaded["libraries"] == []
    assert {"records", "parsers", "importers", "content"} <= set(loaded["core"])
    assert not set(DEFERRED_SUBMODULES) & set(loaded["filled"])


@pytest.mark.parametrize(
    ("first_use", "error"),
    [
        ("from pavix.pavixcore.json_regen import JsonRegeneration", ""),
        ("import pavix.pavixcore.db\npavix.pavixcore.db.LoadIdentities", ""),
        ("from pavix.pavixcore import matching\nmatching.MatchIndex", ""),
        (
            "pavix.pavixcore.io.no_such_name",
            "module 'pavix.pavixcore.io' has no attribute 'no_such_name'",
        ),
    ],
)
def test_the_first_use_of_a_deferred_submodule_fills_every_one(first_use, error):
    code = (
        "import pavix.pavixcore\ntry:\n    " + first_use.replace("\n", "\n    ") + "\n"
        "except AttributeError as failure:\n    assert str(failure) == " + repr(error) + "\n"
        "else:\n    assert not " + repr(error)
    )
    at_import = loaded_after("import pavix.pavixcore")
    assert set(DEFERRED_SUBMODULES) <= set(at_import["waiting"])
    assert not set(DEFERRED_SUBMODULES) & set(at_import["filled"])
    used = loaded_after(code)
    # The submodules were all there from the import on, and each now holds its names.
    assert used["core"] == at_import["core"]
    submodules = set(at_import["filled"]) | set(at_import["waiting"])
    assert used["filled"] == sorted(submodules) and used["waiting"] == []


def test_a_missing_attribute_still_reads_its_message_from_the_table():
    loaded = loaded_after(
        "import pavix.parse\ntry:\n    pavix.parse.no_such_function\n"
        "except AttributeError as error:\n    assert str(error) == "
        "\"module 'pavix.parse' has no attribute 'no_such_function'\", error"
    )
    assert "pavix._reporting.rows" in loaded["modules"]


def test_the_xlsx_writer_and_the_zip_reader_open_their_libraries_at_first_use(tmp_path):
    import openpyxl

    out = tmp_path / "out.xlsx"
    write = (
        "import pavix\n"
        "from pavix.data.structure import BaseStructure, Data\n"
        "document = BaseStructure(source_locale='en', target_locale='de',"
        " data={'k': Data(source='Open', target='Öffnen')})\n"
        f"pavix.write.xlsx(document, {str(out)!r})\n"
    )
    written = {name.split(".so")[0] for name in loaded_after(write)["libraries"]}
    assert "libxlsxwriter" in written and "libsqlite3" not in written
    sheet = openpyxl.load_workbook(out).active
    assert [row[:3] for row in sheet.values][1:] == [("k", "Open", "Öffnen")]

    read = f"import pavix\nunits = pavix.parse.xlsx({str(out)!r}, progress=False).data"
    read_libraries = {name.split(".so")[0] for name in loaded_after(read)["libraries"]}
    assert "libzip" in read_libraries and "libxlsxwriter" not in read_libraries


def _small_sheets(folder):
    """A CSV file and an XLSX file of the same three rows (id, en, de), and their rows as the
    csv module reads them back."""
    import csv

    import openpyxl

    rows = [["id", "en", "de"], ["open", "Open", "Öffnen"], ["close", "Close", "Schließen"]]
    with open(folder / "small.csv", "w", encoding="utf-8", newline="") as handle:
        csv.writer(handle).writerows(rows)
    workbook = openpyxl.Workbook()
    for row in rows:
        workbook.active.append(row)
    workbook.save(folder / "small.xlsx")
    with open(folder / "small.csv", encoding="utf-8", newline="") as handle:
        return list(csv.reader(handle))


# The submodules a first read of a small sheet looks names up in, each filled by its one
# binding alone; the other deferred ones keep waiting.
SHEET_SUBMODULES = {"tabular", "tabular_rows"}


@pytest.mark.parametrize(
    ("first_use", "filled_alone"),
    [
        ("units = pavix.parse.csv({csv!r}, progress=False).data", SHEET_SUBMODULES),
        ("units = pavix.parse.xlsx({xlsx!r}, progress=False).data", SHEET_SUBMODULES),
        ("pavix.pavixcore.json_i18n.JsonI18nIndex", {"json_i18n"}),
        ("pavix.pavixcore.lang_codes.language_definitions()", {"lang_codes"}),
    ],
)
def test_a_submodule_of_its_own_binding_is_filled_alone_and_the_rest_later(
    tmp_path, first_use, filled_alone
):
    rows = _small_sheets(tmp_path)
    paths = {kind: str(tmp_path / f"small.{kind}") for kind in ("csv", "xlsx")}
    code = "import pavix, pavix.pavixcore\n" + first_use.format(**paths)
    if "units" in first_use:
        code += (
            "\nassert [[key, unit.source, unit.target] for key, unit in units.items()] == "
            + repr(rows[1:])
        )
    at_import = loaded_after("import pavix.pavixcore")
    alone = loaded_after(code)
    assert set(alone["filled"]) == set(at_import["filled"]) | filled_alone
    assert set(alone["waiting"]) == set(at_import["waiting"]) - filled_alone
    # A lookup in a submodule waiting for every binding then fills all the others.
    rest = loaded_after(code + "\npavix.pavixcore.matching.MatchIndex")
    assert rest["waiting"] == []
    assert rest["filled"] == sorted(set(at_import["filled"]) | set(at_import["waiting"]))
