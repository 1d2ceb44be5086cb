"""The source package of an office export: the path recorded as the caller gave it, in normal
form, the ratio bound kept for packages read (not for the package pavix writes), and a source
saved while the export reads it named as the cause. zipfile and lxml read the packages."""

from __future__ import annotations

import os
import zipfile

import pytest
from lxml import etree
from office_packages import (
    PPTX_TYPES,
    W,
    docx_package,
    package,
    slide,
    word_body,
    word_paragraph,
)

import pavix.parse.write.regen as regen
from pavix.data.structure import StreamingStructure
from pavix.office import export_docx, import_docx, import_pptx, stream_docx, stream_pptx


def _texts(path) -> list[str]:
    with zipfile.ZipFile(path) as archive:
        root = etree.fromstring(archive.read("word/document.xml"))
    return ["".join(p.itertext()) for p in root.iter(f"{{{W}}}p")]


def _exported_from_recorded_source(document, folder) -> list[str]:
    """The paragraphs of the document exported, translated, from the source it recorded."""
    for unit in document.data.values():
        unit.target = "Echt"
    export_docx(document, folder / "out.docx")
    return _texts(folder / "out.docx")


def test_the_source_path_keeps_its_parent_steps_through_a_symbolic_link(tmp_path, monkeypatch):
    # work/link -> target: "work/link/../x.docx" is target/../x.docx, which is not work/x.docx.
    (tmp_path / "target").mkdir()
    (tmp_path / "work").mkdir()
    (tmp_path / "work" / "link").symlink_to(tmp_path / "target" / "inner", True)
    (tmp_path / "target" / "inner").mkdir()
    (tmp_path / "target" / "x.docx").write_bytes(docx_package(word_body(word_paragraph("Real"))))
    (tmp_path / "work" / "x.docx").write_bytes(docx_package(word_body(word_paragraph("Decoy"))))
    monkeypatch.chdir(tmp_path)
    given = "work/link/../x.docx"

    document = import_docx(given, "en", "de", progress=False)

    assert document.extensions["source_file"] == given
    assert _exported_from_recorded_source(document, tmp_path) == ["Echt"]


NORMAL_FORMS = [
    ("dir//sub/./x", "dir/sub/x"),
    ("./dir/sub//x", "dir/sub/x"),
    ("dir/sub/../sub/x", "dir/sub/../sub/x"),
]
# (suffix, package, eager read, lazy read)
PACKAGES = {
    "docx": (lambda: docx_package(word_body(word_paragraph("Real"))), import_docx, stream_docx),
    "pptx": (
        lambda: package(
            {"[Content_Types].xml": PPTX_TYPES, "ppt/slides/slide1.xml": slide("Real")}
        ),
        import_pptx,
        stream_pptx,
    ),
}


@pytest.mark.parametrize("suffix", sorted(PACKAGES))
@pytest.mark.parametrize(("given", "recorded"), NORMAL_FORMS)
def test_the_source_path_is_recorded_in_normal_form_read_eagerly_or_lazily(
    tmp_path, monkeypatch, given, recorded, suffix
):
    make, eager, lazy = PACKAGES[suffix]
    (tmp_path / "dir" / "sub").mkdir(parents=True)
    (tmp_path / "dir" / "sub" / f"x.{suffix}").write_bytes(make())
    monkeypatch.chdir(tmp_path)
    given, recorded = f"{given}.{suffix}", f"{recorded}.{suffix}"

    document = eager(given, "en", "de", progress=False)
    assert document.extensions["source_file"] == recorded
    assert lazy(given, "en", "de").extensions["source_file"] == recorded
    assert len(document.data) == 1
    if suffix == "docx":
        assert _exported_from_recorded_source(document, tmp_path) == ["Echt"]


def test_an_export_whose_translations_compress_well_is_not_refused(tmp_path):
    # Distinct paragraphs compress as text does; "TODO" in each compresses far past the
    # ratio bound that guards against hostile packages read.
    paragraphs = "".join(
        word_paragraph(f"Paragraph {n}: {n * 7919 % 10007} {n:x}") for n in range(3000)
    )
    source = tmp_path / "in.docx"
    source.write_bytes(docx_package(word_body(paragraphs)))
    document = import_docx(source, "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = "TODO"

    export_docx(document, tmp_path / "out.docx", source_docx=source)

    with zipfile.ZipFile(tmp_path / "out.docx") as archive:
        assert archive.testzip() is None
        member = archive.getinfo("word/document.xml")
        assert member.file_size / member.compress_size > 100
    assert _texts(tmp_path / "out.docx") == ["TODO"] * 3000


@pytest.mark.parametrize(
    ("run", "words"),
    [
        (
            lambda document, source, output: export_docx(document, output, source_docx=source),
            "DOCX export of {!r}: the source changed while it was being read",
        ),
        (
            lambda document, source, output: regen.docx(document, source, output),
            "DOCX regeneration of {!r}: the source changed while it was being regenerated",
        ),
    ],
    ids=["export", "regeneration"],
)
@pytest.mark.parametrize("change", ["cut short", "same size, same bytes"])
def test_a_source_saved_during_the_run_is_named(tmp_path, change, run, words):
    source = tmp_path / "in.docx"
    source.write_bytes(docx_package(word_body(word_paragraph("One") + word_paragraph("Two"))))
    document = import_docx(source, "en", "de", progress=False)
    before = source.read_bytes()
    # Saved long ago: a save during the run gives it another modification time.
    os.utime(source, ns=(10**18, 10**18))

    def items():
        # An editor saves the source while the translations are asked for.
        source.write_bytes(before[: len(before) // 2] if change == "cut short" else before)
        for unit_id, unit in document.data.items():
            unit.target = "Eins"
            yield unit_id, unit

    streaming = StreamingStructure("en", "de", items())
    with pytest.raises(RuntimeError) as raised:
        run(streaming, source, tmp_path / "out.docx")
    assert str(raised.value) == words.format(str(source))
    assert not (tmp_path / "out.docx").exists()
