"""Hostile IDML packages are refused on their ZIP directory; Stories are read bounded."""

import os
import warnings
import zipfile

import pytest
from idml_packages import paragraph, patch_entry, run, story, text, write_package

from pavix.parsers.idml import IdmlExtractor, extraction

STORY = story(paragraph(run(text("hello"))))


def refusal(path):
    with pytest.raises(ValueError) as caught:
        list(IdmlExtractor(str(path))._extract())
    return str(caught.value)


def package_with(tmp_path, entries):
    """A package whose entries are (ZipInfo or name, bytes) in order."""
    path = tmp_path / "hostile.idml"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns about duplicate names
        with zipfile.ZipFile(path, "w") as archive:
            for info, data in entries:
                archive.writestr(info, data)
    return path


def info(name, *, external=None):
    entry = zipfile.ZipInfo(name)
    if external is not None:
        entry.external_attr = external
    return entry


@pytest.mark.parametrize(
    ("entries", "message"),
    [
        (
            [("Stories/Story_a.xml", STORY), ("Stories/Story_a.xml", STORY)],
            "duplicate IDML ZIP entry: Stories/Story_a.xml",
        ),
        (
            [(info("Stories/Story_a.xml", external=0o120777 << 16), STORY)],
            "symbolic-link IDML ZIP entry is not supported: Stories/Story_a.xml",
        ),
        ([("../evil.xml", b"x")], "unsafe IDML ZIP entry: '../evil.xml'"),
        ([("Stories\\Story_a.xml", b"x")], "unsafe IDML ZIP entry: 'Stories\\\\Story_a.xml'"),
    ],
    ids=["duplicate", "symlink", "parent", "backslash"],
)
def test_refused_entries(tmp_path, entries, message):
    assert refusal(package_with(tmp_path, entries)) == message


def test_names_that_differ_in_case_are_both_accepted(tmp_path):
    path = package_with(tmp_path, [("Stories/Story_a.xml", STORY), ("stories/story_a.xml", STORY)])
    assert [i for i, _ in IdmlExtractor(str(path))._extract()] == ["Story_a:p0"]


@pytest.mark.parametrize(
    ("patch", "message"),
    [
        ({"flags": 1}, "encrypted IDML ZIP entries are not supported"),
        ({"size": 2**31 + 1}, "IDML ZIP entry exceeds its size limit: Resources/r.xml"),
        (
            {"size": 10 * 1000 + 1},
            "suspicious compression ratio in IDML ZIP entry: Resources/r.xml",
        ),
        (
            {"size": 1, "compressed": 0},
            "suspicious compression ratio in IDML ZIP entry: Resources/r.xml",
        ),
        ({"size": 10 * 1000}, None),  # a ratio of exactly 1000 passes
        ({"size": 0, "compressed": 0}, None),  # no size: no ratio test
    ],
    ids=["encrypted", "member-size", "ratio", "no-compressed-bytes", "ratio-at-limit", "empty"],
)
def test_forged_directory_records(tmp_path, patch, message):
    path = write_package(
        tmp_path / "doc.idml", {"Stories/Story_a.xml": STORY}, {"Resources/r.xml": b"0123456789"}
    )
    patch_entry(path, "Resources/r.xml", local=False, **patch)
    if message is None:
        assert [d.source for _, d in IdmlExtractor(path)._extract()] == ["hello"]
    else:
        assert refusal(path) == message


@pytest.mark.parametrize(
    ("size", "message"),
    [
        (536870912, None),
        (536870913, "IDML Story exceeds its decompression limit: Stories/Story_z.xml"),
    ],
)
def test_story_declared_size_limit(tmp_path, size, message):
    path = write_package(tmp_path / "doc.idml", {"Stories/Story_z.xml": STORY})
    # Compressed size raised too, so that only the Story limit can speak.
    patch_entry(path, "Stories/Story_z.xml", size=size, compressed=size // 1000, local=False)
    if message is None:
        # Passes the checks; reading it then meets the data's real size.
        with pytest.raises(ValueError) as caught:
            list(IdmlExtractor(path)._extract())
        assert "exceeds its decompression limit" not in str(caught.value)
    else:
        assert refusal(path) == message


def test_the_running_totals_are_checked_at_the_entry_that_crosses(tmp_path):
    names = [f"Resources/r{i}.xml" for i in range(5)]
    path = write_package(tmp_path / "doc.idml", {}, {name: b"x" for name in names})
    for name in names:
        patch_entry(path, name, size=2**31, compressed=2**31 // 1000 + 1, local=False)
    assert refusal(path) == "IDML package exceeds its decompression limit"


def test_compressed_total(tmp_path):
    names = [f"Resources/r{i}.xml" for i in range(2)]
    path = write_package(tmp_path / "doc.idml", {}, {name: b"x" for name in names})
    for name in names:
        patch_entry(path, name, size=2**31, compressed=2**30 + 1, local=False)
    assert refusal(path) == "IDML package exceeds its compressed size limit"


@pytest.mark.parametrize(("count", "refused"), [(100000, False), (100001, True)])
def test_entry_count(tmp_path, count, refused):
    path = tmp_path / "many.idml"
    with zipfile.ZipFile(path, "w") as archive:
        for i in range(count):
            archive.writestr(f"Resources/e{i}", b"")
    if refused:
        assert refusal(path) == "IDML package has more than 100000 ZIP entries"
    else:
        assert list(IdmlExtractor(str(path))._extract()) == []


def test_package_file_size_limit(tmp_path):
    path = tmp_path / "sparse.idml"
    with open(path, "wb") as handle:
        handle.truncate(2**31 + 1)
    assert refusal(path) == "IDML package exceeds its compressed size limit"


def test_a_story_that_inflates_past_its_declared_size_fails_mid_read(tmp_path):
    big = story("".join(paragraph(run(text(f"paragraph number {i}"))) for i in range(5000)))
    path = write_package(
        tmp_path / "doc.idml",
        {"Stories/Story_a.xml": STORY, "Stories/Story_b.xml": big},
    )
    patch_entry(path, "Stories/Story_b.xml", size=len(big.encode()) - 100)
    got = []
    with pytest.raises(ValueError) as caught:
        for pair in IdmlExtractor(path)._extract():
            got.append(pair[0])
    assert str(caught.value) == "IDML Story exceeds its decompression limit: Stories/Story_b.xml"
    assert got[0] == "Story_a:p0"
    # Units of the Story's first pieces were handed out before the excess appeared.
    assert "Story_b:p0" in got and len(got) < 5001


@pytest.mark.parametrize(
    "name",
    ["Stories/", "a" * 4096, "\u00e9" * 2048, "Stories/Story_1.xml", "ab:c", "x/y/"],
)
def test_safe_names(name):
    extraction._validate_member_name(name)


@pytest.mark.parametrize(
    "name",
    [
        "",
        "/",
        "a//b",
        "./a",
        "a/../b",
        "a/.",
        "/abs",
        "C:x",
        "a\\b",
        "a\x00b",
        "a" * 4097,
        "Stories//",
        "\u00e9" * 2048 + "a",
    ],
)
def test_unsafe_names(name):
    with pytest.raises(ValueError) as caught:
        extraction._validate_member_name(name)
    assert str(caught.value) == "unsafe IDML ZIP entry: " + repr(name)


@pytest.mark.parametrize(
    ("name", "expected"),
    [
        ("Stories/Story_u1.xml", True),
        ("Stories/Story_.xml", True),
        ("Stories/Story_u1.XML", False),
        ("stories/Story_u1.xml", False),
        ("Stories/Spread_u1.xml", False),
    ],
)
def test_story_names(name, expected):
    assert extraction._is_story(name) is expected


def test_limits_are_forwarded():
    assert (
        extraction._MAX_ZIP_ENTRIES,
        extraction._MAX_COMPRESSED_BYTES,
        extraction._MAX_UNCOMPRESSED_BYTES,
        extraction._MAX_MEMBER_BYTES,
        extraction._MAX_STORY_BYTES,
        extraction._MAX_COMPRESSION_RATIO,
        extraction._MAX_MEMBER_NAME_BYTES,
    ) == (100000, 2**31, 2**33, 2**31, 2**29, 1000.0, 4096)
    assert os.path.basename(extraction.__file__) == "extraction.py"
