"""A catalogue streamed, not read whole, written as TMX or XLIFF: the writer that keeps its PO
data takes it as it takes the whole document, so both give the same bytes."""

import pytest

from pavix.data.structure import StreamingStructure
from pavix.exporters import export_tmx, export_xliff
from pavix.importers import import_po, stream_po

WRITERS = {"tmx": export_tmx, "xlf": export_xliff}


def catalogues(corpus_root):
    peers = sorted((corpus_root / "peers" / "po").glob("*/*.po"))
    return sorted((corpus_root / "po").glob("*.po")) + peers[::10]


def readable(path):
    try:
        import_po(str(path))
    except (ValueError, OSError):
        return False  # what the reader refuses is its own tests' business
    return True


def rewrapped(document):
    """The stream as a caller passing its units on would hand it over: a plain iterator."""
    return StreamingStructure(
        items=(item for item in document.items),
        source_locale=document.source_locale,
        target_locale=document.target_locale,
        target_locales=document.target_locales,
        export_origin=document.export_origin,
        extensions=dict(document.extensions),
    )


@pytest.mark.parametrize("suffix", sorted(WRITERS))
def test_a_streamed_catalogue_is_written_as_the_whole_one_is(tmp_path, corpus, suffix):
    write = WRITERS[suffix]
    sources = [path for path in catalogues(corpus) if readable(path)]
    assert len(sources) > 20
    for number, source in enumerate(sources):
        folders = [tmp_path / str(number) / road for road in ("whole", "stream", "passed")]
        write(import_po(str(source)), folders[0] / f"out.{suffix}")
        write(stream_po(str(source)), folders[1] / f"out.{suffix}")
        write(rewrapped(stream_po(str(source))), folders[2] / f"out.{suffix}")
        # The XLIFF file element names the file written: its folder is left out.
        written = [
            (folder / f"out.{suffix}").read_bytes().replace(bytes(folder), b"FOLDER")
            for folder in folders
        ]
        assert b"pavix-gettext" in written[0] or b"x-po-" in written[0], source
        assert written[1:] == [written[0]] * 2, source
