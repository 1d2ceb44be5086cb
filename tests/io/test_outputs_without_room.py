"""A write that finds no room: every writer and regeneration raises an OSError naming its
output (and the temporary folder, when a spool or scratch file there could not grow), keeps
the previous output byte for byte with its permission bits, and leaves no descriptor, no
temporary file and no message of a library behind.

Each run is a child process. The faults: a file-size limit (RLIMIT_FSIZE: every write past
it fails with EFBIG), a full temporary folder and a full disk under the output. A full folder
is a small tmpfs mounted over it in a mount namespace of the child's own, where the machine
lets a process mount one (a container as root usually may not); elsewhere the child stands in
a file-size limit, the one fault every machine can make, and says so."""

import errno
import os
import textwrap
from pathlib import Path

import pytest
from reporting_child import run_reporting_child
from writer_table import SUFFIXES, WRITERS, prepare, varied_texts

TESTS = str(Path(__file__).resolve().parent)
UNITS = 12000
ROOM = 65536  # bytes: the file-size limit, and the size of a full folder's file system

CHILD = textwrap.dedent(
    """
    import ctypes, json, os, resource, sys
    sys.path.insert(0, {tests!r})
    import writer_table

    name, fault, inputs, out, temporary, units, room = sys.argv[1:8]
    units, room = int(units), int(room)
    call = writer_table.prepare(name, inputs, units, texts=writer_table.varied_texts)
    suffix = writer_table.SUFFIXES[name]
    # The whole output, for its size: a path as long as the target's (some formats name their
    # own file inside), removed again.
    reference = os.path.join(out, "wholes" + suffix)
    call(reference)
    whole = os.path.getsize(reference)
    os.remove(reference)


    def mount_small_folder(folder):
        # A tmpfs of `room` bytes over `folder`, seen by this process only.
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(0x20000) != 0:  # CLONE_NEWNS
            return False
        if libc.mount(b"none", b"/", None, 0x4000 | 0x40000, None) != 0:  # MS_REC | MS_PRIVATE
            return False
        return libc.mount(b"tmpfs", os.fsencode(folder), b"tmpfs", 0, b"size=%d" % room) == 0


    used = fault
    full = temporary if fault == "full temporary folder" else out
    if fault != "limit" and not mount_small_folder(full):
        used = "limit"
    target = os.path.join(out, "output" + suffix)
    with open(target, "wb") as previous:
        previous.write(b"previous output")
    os.chmod(target, 0o640)
    descriptors = sorted(os.listdir("/proc/self/fd"))
    if used == "limit":
        hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
        resource.setrlimit(resource.RLIMIT_FSIZE, (room, hard))
    try:
        call(target)
        raised = None
    except BaseException as error:
        raised = error
    if used == "limit":
        resource.setrlimit(resource.RLIMIT_FSIZE, (resource.RLIM_INFINITY, hard))
    with open(target, "rb") as left:
        content = left.read()
    print(json.dumps({{
        "used": used,
        "class": type(raised).__name__ if raised is not None else None,
        "errno": getattr(raised, "errno", None),
        "message": str(raised) if raised is not None else None,
        "kept": content == b"previous output",
        "whole": os.path.getsize(target) == whole,
        "mode": oct(os.stat(target).st_mode & 0o777),
        "descriptors": len(os.listdir("/proc/self/fd")) - len(descriptors),
        "temporary": os.listdir(temporary),
        "out": sorted(os.listdir(out)),
    }}))
    """
)


def run_child(tmp_path, name, fault):
    inputs, out, temporary = (tmp_path / part for part in ("inputs", "out", "tmp"))
    for folder in (inputs, out, temporary):
        folder.mkdir()
    report, stderr = run_reporting_child(
        CHILD.format(tests=TESTS),
        [name, fault, inputs, out, temporary, UNITS, ROOM],
        temporary,
    )
    return report, stderr, out / ("output" + SUFFIXES[name]), temporary


NO_ROOM = {"limit": errno.EFBIG, "full temporary folder": errno.ENOSPC, "full disk": errno.ENOSPC}


@pytest.mark.parametrize("fault", sorted(NO_ROOM))
@pytest.mark.parametrize("name", sorted(WRITERS))
def test_a_write_without_room_names_the_output_and_keeps_the_previous_one(tmp_path, name, fault):
    report, stderr, target, temporary = run_child(tmp_path, name, fault)
    assert report["out"] == [target.name]
    assert report["temporary"] == []
    assert report["descriptors"] == 0
    if report["class"] is None:
        # Only a writer that needs no temporary file gets through a full temporary folder,
        # and then with its whole output.
        assert report["used"] == "full temporary folder"
        assert report["whole"]
        return
    assert report["class"] == "OSError", report
    assert report["errno"] == NO_ROOM[report["used"]], report
    assert repr(str(target)) in report["message"]
    if "json" not in name:  # a writer says what it writes
        assert "JSON file" not in report["message"]
    if report["used"] == "full temporary folder":
        assert "temporary folder" in report["message"]
        assert str(temporary) in report["message"]
    assert report["kept"] and report["mode"] == "0o640"
    # No library prints its own account of the failure.
    assert "[ERROR]" not in stderr and "workbook_close" not in stderr


@pytest.mark.parametrize("name", sorted(WRITERS))
def test_a_write_into_a_link_to_a_full_device_names_the_output_and_its_errno(tmp_path, name):
    # A device at the target is written in place (it is no file to replace): /dev/full takes
    # no byte of it. The output is larger than any writer's buffer, so that a write fails
    # before the last one.
    call = prepare(name, tmp_path / "inputs", 5000, texts=varied_texts)
    target = tmp_path / ("output" + SUFFIXES[name])
    target.symlink_to("/dev/full")
    with pytest.raises(OSError) as raised:
        call(target)
    assert raised.value.errno == errno.ENOSPC, raised.value
    assert repr(str(target)) in str(raised.value)


# The XLSX writer hands its rows to libxlsxwriter, which writes them into a file of the
# temporary folder without looking at what a write returned; that file, closed by the sheet
# part's closing tags, is then packed into the workbook.
XLSX_CHILD = textwrap.dedent(
    """
    import itertools, json, operator, os, re, resource, sys, zipfile
    from pavix.data.structure import BaseStructure, Data, StreamingStructure
    from pavix.parse import write

    case, out, units = sys.argv[1], sys.argv[2], int(sys.argv[3])
    texts = [f"Text {{n}} " + "x" * 200 for n in range(units)]
    units = {{f"u{{n}}": Data(text, target=text.upper()) for n, text in enumerate(texts)}}
    document = BaseStructure("en", "de", units)
    reference = os.path.join(out, "wholes.xlsx")
    write.xlsx(document, reference)
    with zipfile.ZipFile(reference) as package:
        sheet = package.read("xl/worksheets/sheet1.xml")
    os.remove(reference)
    # The rows file holds what the sheet part holds between its sheetData tags.
    rows = len(re.search(rb"<sheetData>(.*)</sheetData>", sheet, re.S).group(1))
    target = os.path.join(out, "output.xlsx")
    with open(target, "wb") as previous:
        previous.write(b"previous output")
    descriptors = len(os.listdir("/proc/self/fd"))
    pulls = itertools.count()
    if case == "packing":
        # The rows fit under the limit; the sheet part, the rows and its tags, does not.
        limit, fault = rows + 100, resource.RLIMIT_FSIZE
    elif case == "rows":
        limit, fault = rows // 8, resource.RLIMIT_FSIZE
        items = map(operator.itemgetter(1), zip(pulls, units.items()))  # counted, natively
        document = StreamingStructure("en", "de", items)
    else:
        fault = resource.RLIMIT_NOFILE
    saved = resource.getrlimit(fault)
    report = None
    for spare in range(12) if case == "descriptors" else [None]:
        if spare is not None:
            # One descriptor more each time, until the write goes through: the last failure
            # before that is the packing's, which reads the file of rows once more.
            limit = len(os.listdir("/proc/self/fd")) + spare
        resource.setrlimit(fault, (limit, saved[1]))
        try:
            write.xlsx(document, target)
            outcome = None
        except Exception as error:
            outcome = error
        finally:
            resource.setrlimit(fault, saved)
        if outcome is None:
            break
        with open(target, "rb") as left:
            kept = left.read() == b"previous output"
        report = {{
            "errno": getattr(outcome, "errno", None),
            "message": str(outcome),
            "kept": kept,
            "pulls": next(pulls),
            "units": len(texts),
            "descriptors": len(os.listdir("/proc/self/fd")) - descriptors,
        }}
    print(json.dumps(report))
    """
)


def run_xlsx_child(tmp_path, case, units):
    out, temporary = tmp_path / "out", tmp_path / "tmp"
    out.mkdir()
    temporary.mkdir()
    report, stderr = run_reporting_child(XLSX_CHILD.format(), [case, out, units], temporary)
    assert report["kept"], report
    assert report["descriptors"] == 0, report
    assert os.listdir(temporary) == []
    assert os.listdir(out) == ["output.xlsx"]
    assert repr(str(out / "output.xlsx")) in report["message"]
    assert f"the temporary folder {str(temporary)!r}" in report["message"]
    return report, stderr


def test_xlsx_rows_that_fit_but_cannot_be_packed_are_refused_not_cut(tmp_path):
    report, stderr = run_xlsx_child(tmp_path, "packing", 2000)
    assert report["errno"] == errno.EFBIG
    assert stderr == ""


def test_xlsx_rows_refused_by_the_temporary_folder_stop_the_export_within_a_batch(tmp_path):
    report, stderr = run_xlsx_child(tmp_path, "rows", 20000)
    assert report["errno"] == errno.EFBIG
    # The rows file is looked at every 512 rows: the export stopped long before the end.
    assert report["pulls"] <= report["units"] // 8 + 2 * 512
    assert stderr == ""


def test_xlsx_packing_out_of_descriptors_leaves_none_of_its_own_open(tmp_path):
    report, _ = run_xlsx_child(tmp_path, "descriptors", 2000)
    assert report["errno"] == errno.EMFILE


# A document of two locales written as one file per locale into a folder: each file is made
# in a folder of the set's own inside it, and published with the others once all are written.
PER_LOCALE_CHILD = textwrap.dedent(
    """
    import json, os, resource, sys
    from pavix.data.structure import BaseStructure, Data, TargetData
    from pavix.parse import write

    name, folder, room = sys.argv[1], sys.argv[2], int(sys.argv[3])
    units = {{
        f"k{{n}}": Data(
            f"Text {{n}} " + "x" * 200,
            targets={{"de": TargetData("d" * 200), "fr": TargetData("f" * 200)}},
        )
        for n in range(2000)
    }}
    document = BaseStructure("en", None, units, target_locales=("de", "fr"))
    os.makedirs(folder)
    suffix = {{"json_i18n": ".json", "po": ".po", "html": ".html"}}[name]
    for locale in ("de", "fr"):
        with open(os.path.join(folder, locale + suffix), "w") as previous:
            previous.write("previous " + locale)
    hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
    resource.setrlimit(resource.RLIMIT_FSIZE, (room, hard))
    try:
        getattr(write, name)(document, folder)
        raised = None
    except OSError as error:
        raised = error
    resource.setrlimit(resource.RLIMIT_FSIZE, (resource.RLIM_INFINITY, hard))
    kept = {{
        entry: open(os.path.join(folder, entry)).read() for entry in sorted(os.listdir(folder))
    }}
    print(json.dumps({{
        "errno": getattr(raised, "errno", None),
        "filename": getattr(raised, "filename", None),
        "message": str(raised),
        "kept": kept,
    }}))
    """
)


@pytest.mark.parametrize("name", ["json_i18n", "po", "html"])
def test_a_file_of_a_set_per_locale_that_finds_no_room_is_named_as_the_callers(tmp_path, name):
    folder = tmp_path / "out"
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    report, stderr = run_reporting_child(PER_LOCALE_CHILD.format(), [name, folder, ROOM], temporary)
    assert report["errno"] == errno.EFBIG, report
    # The set's own folder is no file of the caller's: the file it stood for is named, or the
    # folder given.
    assert ".pavix-outputs" not in report["message"], report
    suffix = {"json_i18n": ".json", "po": ".po", "html": ".html"}[name]
    named = {str(folder), str(folder / ("de" + suffix)), str(folder / ("fr" + suffix))}
    assert report["filename"] in named, report
    if name == "json_i18n":
        assert report["filename"] == str(folder / "de.json")
    assert report["kept"] == {"de" + suffix: "previous de", "fr" + suffix: "previous fr"}
    assert os.listdir(temporary) == []
    assert stderr == ""
