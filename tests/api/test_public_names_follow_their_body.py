"""A public name calls whatever its body's module holds at the call, so a stand-in that a
test puts there for a while is gone once it is taken away, whichever call came first."""

import importlib

import polib
import pytest

import pavix
from pavix import parse, write


@pytest.mark.parametrize(
    ("public", "home", "attribute"),
    [
        (lambda: write.po, "pavix._formats.po.writer", "export_po"),
        (lambda: parse.write.po, "pavix._formats.po.writer", "export_po"),
    ],
    ids=["write.po", "parse.write.po"],
)
def test_a_stand_in_is_called_only_while_it_stands(public, home, attribute, tmp_path):
    document = parse.po(_catalogue(tmp_path))
    module = importlib.import_module(home)
    real = getattr(module, attribute)
    seen = []
    with pytest.MonkeyPatch.context() as patch:
        patch.setattr(module, attribute, lambda *args, **kwargs: seen.append(args))
        public()(document, str(tmp_path / "stand-in.po"))
    assert len(seen) == 1 and not (tmp_path / "stand-in.po").exists()
    assert getattr(module, attribute) is real

    public()(document, str(tmp_path / "real.po"))
    assert [entry.msgstr for entry in polib.pofile(str(tmp_path / "real.po"))] == ["Hallo"]
    assert len(seen) == 1


def _catalogue(tmp_path):
    path = tmp_path / "in.po"
    path.write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        '"Language: de\\n"\n\nmsgid "Hello"\nmsgstr "Hallo"\n',
        encoding="utf-8",
    )
    return str(path)


def test_the_public_module_is_what_callers_import():
    assert pavix.write.po is write.po
