"""The XLSX writer looks for room before libxlsxwriter packs the workbook, but the folder can
fill up (or a limit come down) after that look, and libxlsxwriter then leaves a cut part or
package behind without an error. The workbook it packed is checked before anything replaces
the output: a cut one is refused, naming the output and the temporary folder.

Each run is a child process under a shim of the C library: the look at the folder (fstatvfs
of the file of rows, in the temporary folder) arms it, and from then on the packing meets the
fault: a file-size limit that cuts the sheet part at a chosen byte, or one write into the
temporary folder that is lost while the ones after it go through."""

import errno
import json
import os
import subprocess
import sys
import textwrap

import openpyxl
import pytest
from c_shim import build_shim, preloading

SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

static int armed;
static long lost_write = -1;  /* the big write into the temporary folder to lose, counted */
static long limit_to_set = -1;  /* the file-size limit to set at the packing's first write */
static int package_only;  /* lost_write counts the writes into the package file alone */
static FILE* package;     /* the package file, opened by its /proc/self/fd path */

/* The descriptor is a file of the temporary folder (unlinked ones too). */
static int in_temporary_folder(int fd) {
  const char* folder = getenv("TMPDIR");
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (!folder || length <= 0) return 0;
  path[length] = 0;
  return strncmp(path, folder, strlen(folder)) == 0;
}

static void arm(int fd) {
  const char* fault = getenv("PAVIX_TEST_PACKING_FAULT");
  if (armed || !fault || !in_temporary_folder(fd)) return;
  armed = 1;
  long value = atol(strchr(fault, ':') + 1);
  if (strncmp(fault, "limit:", 6) == 0)
    limit_to_set = value;
  else
    lost_write = value;
  package_only = strncmp(fault, "package:", 8) == 0;
}

static FILE* opened(FILE* file, const char* path, const char* mode) {
  if (armed && strncmp(path, "/proc/self/fd/", 14) == 0 && strchr(mode, 'w')) package = file;
  return file;
}

/* The ZIP library opens the package with fopen64. */
FILE* fopen64(const char* path, const char* mode) {
  static FILE* (*real)(const char*, const char*);
  if (!real) real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
  return opened(real(path, mode), path, mode);
}

FILE* fopen(const char* path, const char* mode) {
  static FILE* (*real)(const char*, const char*);
  if (!real) real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
  return opened(real(path, mode), path, mode);
}

/* The limit comes down once the look at the folder is over, as the packing starts. */
static void lower_limit(void) {
  if (limit_to_set < 0) return;
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = (rlim_t)limit_to_set;
  setrlimit(RLIMIT_FSIZE, &limit);
  limit_to_set = -1;
}

int fstatvfs(int fd, struct statvfs* buffer) {
  static int (*real)(int, struct statvfs*);
  if (!real) real = (int (*)(int, struct statvfs*))dlsym(RTLD_NEXT, "fstatvfs");
  int result = real(fd, buffer);
  arm(fd);
  return result;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  static size_t (*real)(const void*, size_t, size_t, FILE*);
  if (!real) real = (size_t (*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
  if (armed && in_temporary_folder(fileno(stream))) lower_limit();
  const int counted = package_only ? stream == package : in_temporary_folder(fileno(stream));
  if (lost_write >= 0 && size * count >= 1024 && counted) {
    if (lost_write-- == 0) {
      errno = ENOSPC;
      return 0;
    }
  }
  return real(data, size, count, stream);
}
"""

CHILD = textwrap.dedent(
    """
    import json, os, re, resource, sys, zipfile
    from pavix.data.structure import BaseStructure, Data
    from pavix.parse import write

    fault, out = sys.argv[1], sys.argv[2]
    texts = [f"Text {n} " + "x" * 200 for n in range(3000)]
    document = BaseStructure(
        "en", "de", {f"u{n}": Data(text, target=text.upper()) for n, text in enumerate(texts)}
    )
    reference = os.path.join(out, "wholes.xlsx")
    write.xlsx(document, reference)
    with zipfile.ZipFile(reference) as package:
        sheet = package.read("xl/worksheets/sheet1.xml")
    os.remove(reference)
    rows = re.search(rb"<sheetData>(.*)</sheetData>", sheet, re.S)
    cut_at = {
        "rows": rows.start(1) + len(rows.group(1)) // 2,
        "closing": rows.end(1) + len("</sheetData>") // 2,
    }
    kind, value = fault.split(":")
    if kind == "limit":
        fault = f"limit:{cut_at[value]}"
    target = os.path.join(out, "output.xlsx")
    with open(target, "wb") as previous:
        previous.write(b"previous output")
    descriptors = len(os.listdir("/proc/self/fd"))
    saved = resource.getrlimit(resource.RLIMIT_FSIZE)
    os.environ["PAVIX_TEST_PACKING_FAULT"] = fault
    try:
        write.xlsx(document, target)
        outcome = None
    except Exception as error:
        outcome = error
    finally:
        del os.environ["PAVIX_TEST_PACKING_FAULT"]
        resource.setrlimit(resource.RLIMIT_FSIZE, saved)
    with open(target, "rb") as left:
        kept = left.read() == b"previous output"
    print(json.dumps({
        "class": type(outcome).__name__ if outcome is not None else None,
        "errno": getattr(outcome, "errno", None),
        "message": str(outcome),
        "kept": kept,
        "rows": len(texts),
        "descriptors": len(os.listdir("/proc/self/fd")) - descriptors,
    }))
    """
)


@pytest.fixture(scope="module")
def fault_shim(tmp_path_factory):
    return build_shim(tmp_path_factory.mktemp("shim"), "fault", SHIM)


def run_child(tmp_path, shim, fault):
    out, temporary = tmp_path / "out", tmp_path / "tmp"
    out.mkdir()
    temporary.mkdir()
    environment = preloading(shim, {**os.environ, "TMPDIR": str(temporary)})
    child = subprocess.run(
        [sys.executable, "-c", CHILD, fault, str(out)],
        capture_output=True,
        text=True,
        env=environment,
        timeout=600,
        check=False,
    )
    assert child.returncode == 0, child.stderr
    return json.loads(child.stdout.splitlines()[-1]), child.stderr, out, temporary


@pytest.mark.parametrize(
    "fault, cause, seen_by_library",
    [
        # The sheet part cut among its rows, and cut in its closing tags after every row: the
        # package around it is whole either way, and libxlsxwriter sees nothing.
        ("limit:rows", errno.EFBIG, False),
        ("limit:closing", errno.EFBIG, False),
        # One write of the packing lost, the ones after it made: nothing is cut at the end.
        ("lost:0", errno.EIO, False),
        ("lost:1", errno.EIO, False),
        ("lost:3", errno.EIO, False),
        # A write of the package itself refused: the ZIP library sees that one (and
        # libxlsxwriter says so on stderr, which only a redirection of the process's
        # stderr could stop); its cause is kept.
        ("package:0", errno.ENOSPC, True),
    ],
)
def test_a_workbook_cut_while_it_is_packed_is_refused_and_the_previous_output_kept(
    tmp_path, fault_shim, fault, cause, seen_by_library
):
    report, stderr, out, temporary = run_child(tmp_path, fault_shim, fault)
    assert report["class"] == "OSError", report
    assert report["errno"] == cause, report
    assert "could not pack the workbook" in report["message"]
    assert repr(str(out / "output.xlsx")) in report["message"]
    assert f"the temporary folder {str(temporary)!r}" in report["message"]
    assert report["kept"] and report["descriptors"] == 0, report
    assert os.listdir(out) == ["output.xlsx"]
    assert os.listdir(temporary) == []
    assert (stderr != "") == seen_by_library


def test_the_shim_armed_without_a_fault_lets_the_whole_workbook_through(tmp_path, fault_shim):
    # A lost write past the last one of the packing: the same road, judged by openpyxl.
    report, _, out, _ = run_child(tmp_path, fault_shim, f"lost:{10**9}")
    assert report["class"] is None, report
    book = openpyxl.load_workbook(out / "output.xlsx", read_only=True)
    try:
        rows = list(book.active.iter_rows(values_only=True))
    finally:
        book.close()  # a read-only workbook keeps its file open until closed
    assert len(rows) == report["rows"] + 1
    assert rows[-1][1:3] == (f"Text {report['rows'] - 1} " + "x" * 200,) + (
        (f"Text {report['rows'] - 1} " + "x" * 200).upper(),
    )
