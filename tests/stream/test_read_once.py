"""A streamed document's units can be read once: a second loop over them, or a second
export of the stream, is refused instead of silently giving nothing."""

import polib
import pytest

import pavix.parse
import pavix.parse.write as write
import pavix.stream

PO = 'msgid ""\nmsgstr "Language: de\\n"\n\nmsgid "Hello"\nmsgstr "Hallo"\n'
TMX = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en" '
    'datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t" '
    'creationtoolversion="1" o-tmf="t"/><body><tu tuid="a"><tuv xml:lang="en"><seg>Hello</seg>'
    '</tuv><tuv xml:lang="de"><seg>Hallo</seg></tuv></tu></body></tmx>\n'
)
FILES = {
    "po": ("in.po", PO, {}),
    "tmx": ("in.tmx", TMX, {}),
    "csv": ("in.csv", "en,de\nHello,Hallo\n", {"source_locale": "en", "target_locale": "de"}),
    "json_i18n": ("in.json", '{"greeting": "Hello"}', {"source_locale": "en"}),
}
CONSUMED = "read, converted or closed already: a stream can be read once"


def _stream(tmp_path, fmt):
    if fmt == "pavix":  # an interchange file, as its writer writes one
        (tmp_path / "in.po").write_text(PO, encoding="utf-8")
        catalogue = pavix.parse.po(str(tmp_path / "in.po"), progress=False)
        write.pavix(catalogue, tmp_path / "in.pavix")
        return pavix.stream.pavix(str(tmp_path / "in.pavix"))
    name, content, locales = FILES[fmt]
    path = tmp_path / name
    path.write_text(content, encoding="utf-8")
    return getattr(pavix.stream, fmt)(str(path), **locales)


@pytest.mark.parametrize("fmt", [*FILES, "pavix"])
def test_a_second_loop_over_the_units_is_refused(tmp_path, fmt):
    document = _stream(tmp_path, fmt)
    assert [unit.source for _unit_id, unit in document.items] == ["Hello"]
    with pytest.raises(RuntimeError, match=CONSUMED):
        list(document.items)


@pytest.mark.parametrize("fmt", [*FILES, "pavix"])
def test_a_closed_stream_is_refused_too(tmp_path, fmt):
    document = _stream(tmp_path, fmt)
    document.items.close()
    with pytest.raises(RuntimeError, match=CONSUMED):
        next(iter(document.items))


@pytest.mark.parametrize("fmt", ["po", "tmx"])
def test_a_second_export_of_a_stream_is_refused_and_the_first_is_whole(tmp_path, fmt):
    document = _stream(tmp_path, fmt)
    write.po(document, tmp_path / "first.po")
    assert [entry.msgid for entry in polib.pofile(str(tmp_path / "first.po"))] == ["Hello"]
    with pytest.raises(RuntimeError, match=CONSUMED):
        write.po(document, tmp_path / "second.po")
    assert not (tmp_path / "second.po").exists()


def test_a_loop_left_early_goes_on_where_it_stopped(tmp_path):
    path = tmp_path / "two.po"
    path.write_text(PO + '\nmsgid "Bye"\nmsgstr "Tschüss"\n', encoding="utf-8")
    document = pavix.stream.po(str(path))
    for _unit_id, unit in document.items:
        assert unit.source == "Hello"
        break
    assert [unit.source for _unit_id, unit in document.items] == ["Bye"]
