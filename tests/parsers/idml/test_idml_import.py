"""The IDML package through the import pipeline."""

import pytest
from idml_packages import paragraph, run, story, text, write_package

from pavix import importers
from pavix.parsers.idml.extraction import IdmlExtractor


def test_import_and_stream_idml(tmp_path):
    path = write_package(
        tmp_path / "doc.idml",
        {
            "Stories/Story_u1.xml": story(
                paragraph(run(text("Hello ")), run(text("world"), "CharacterStyle/B"))
            )
        },
    )
    document = importers.import_idml(path, "en_US", "fr", progress=False, include_tags=True)
    assert (document.source_language, document.target_language) == ("en", "fr")
    assert document.extensions == {
        "input_format": "idml",
        "source_file": path,
        "source_idml": path,
    }
    [(unit_id, data)] = document.data.items()
    assert unit_id == "Story_u1:p0"
    assert data.extensions == {"story": "Stories/Story_u1.xml", "input_format": "idml"}
    assert "world" in data.source and data.source != "Hello world"
    streamed = importers.stream_idml(path, inline_placeholders=False)
    assert [d.source for _, d in streamed.items] == ["Hello world"]


@pytest.mark.parametrize(
    ("arguments", "message"),
    [
        ((b"book.idml",), "^str object expected; got bytes$"),
        (("book.idml", 5), "^str object expected; got int$"),
        (("book.idml", "en", 5), "^str or None object expected; got int$"),
    ],
)
def test_a_reader_made_by_hand_checks_its_arguments(arguments, message):
    # The importers make theirs after checking the path and locales; one a caller makes
    # checks them.
    with pytest.raises(TypeError, match=message):
        IdmlExtractor(*arguments)
