"""The real pages of the corpus and of the system's documentation, read, translated and written
as the README's job does it, judged by html5lib: the translated page shows all the original's
text once the translation's mark is taken out, and the read says at WARNING how much of the
shown text it leaves unoffered, as many characters in as many runs as html5lib's tree shows
outside the reader's blocks."""

from __future__ import annotations

import re
from pathlib import Path

import pytest
from html_visible_text import html5lib_tree, unoffered_count, visible_runs
from peer_files import peer_files

import pavix

MARK = "[fr] "
SAID = re.compile(r"^HTML page '(.*)': (\d+) characters of visible text in (\d+) runs ")


def _system_pages() -> list[Path]:
    """Debian's HTML documentation on this machine: libxml2-doc and gettext-doc at least."""
    return sorted(path for path in Path("/usr/share/doc").rglob("*.html") if path.is_file())


def test_the_system_documentation_is_there():
    names = {str(path) for path in _system_pages()}
    assert "/usr/share/doc/gettext/FAQ.html" in names
    assert sum(name.startswith("/usr/share/doc/libxml2-doc/") for name in names) > 20


def _squeezed(runs: list[str]) -> str:
    return "".join("".join(runs).split())


def _read_and_translate(tmp_path: Path, page: Path, pavix_warnings, caplog):
    """The original's tree as the reader read it, and the count its read said."""
    caplog.clear()
    document = pavix.parse.html(page, "en", "fr", progress=False)
    said = [SAID.match(message) for message in pavix_warnings()]
    assert len(said) <= 1 and all(said), pavix_warnings()
    for unit in document.data.values():
        unit.target = MARK + unit.source
    output = tmp_path / "page.fr.html"
    pavix.parse.write.html(document, output, page)
    written = _squeezed(visible_runs(html5lib_tree(output.read_bytes()), mark=MARK))
    # A page that declares no encoding is read as html5lib reads it, or as UTF-8 where its
    # start is UTF-8: the text is the same in the one the reader took.
    data = page.read_bytes()
    trees = (html5lib_tree(data, encoding) for encoding in (None, "utf-8"))
    original = next((tree for tree in trees if _squeezed(visible_runs(tree)) == written), None)
    assert original is not None, page
    if not said:
        return original, (0, 0)
    assert said[0][1] == str(page)
    return original, (int(said[0][2]), int(said[0][3]))


# One paragraph of valgrind's release notes holds more inline codes (a line break a line) than
# a unit may: the page is refused, naming the unit.
OVER_THE_CODE_BOUND = {Path("/usr/share/doc/valgrind/html/dist.news.html")}


@pytest.mark.parametrize("page", _system_pages(), ids=str)
def test_system_documentation_shows_its_text_and_says_what_is_not_offered(
    tmp_path, page, pavix_warnings, caplog
):
    if page in OVER_THE_CODE_BOUND:
        with pytest.raises(ValueError, match="placeholder occurrence limit") as refused:
            pavix.parse.html(page, "en", "fr", progress=False)
        told = " ".join([str(refused.value), *getattr(refused.value, "__notes__", [])])
        assert str(page) in told and '"html:p:' in told
        return
    original, said = _read_and_translate(tmp_path, page, pavix_warnings, caplog)
    assert said == unoffered_count(original)


def test_corpus_pages_show_their_text_and_say_whether_any_is_not_offered(
    tmp_path, corpus, pavix_warnings, caplog
):
    pages = [path for path in peer_files(corpus, "html") if path.suffix == ".html"]
    assert len(pages) > 40
    for page in pages:
        original, said = _read_and_translate(tmp_path, page, pavix_warnings, caplog)
        # Templates put text between a table's rows, which html5lib moves before the table
        # and joins into one run: only whether anything is left out is compared.
        assert (said[1] > 0) == (unoffered_count(original)[1] > 0), page
