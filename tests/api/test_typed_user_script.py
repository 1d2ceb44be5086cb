"""mypy --strict on a typed user's program (typed_user_script.py) reports each of its
deliberate mistakes with its code and nothing else: the units of a document, of a stream and
of their targets are typed, a status takes its enumeration's member or value, and so are the
Office readers' source, the Office write and regeneration functions' source, options and
result, the list of files read, and the writers and regenerators of a document's `export`
and `regen`."""

from pathlib import Path

from test_typed_surface import _mypy

SCRIPT = Path(__file__).with_name("typed_user_script.py")


def test_mypy_strict_reports_the_mistakes_of_a_typed_program_and_nothing_else(tmp_path):
    script = SCRIPT.read_text(encoding="utf-8")
    expected = {
        number: {line.split("# mistake: ")[1]}
        for number, line in enumerate(script.splitlines(), start=1)
        if "# mistake: " in line
    }
    assert len(expected) == 26
    reported, output = _mypy(tmp_path, script)
    assert reported == expected, output
