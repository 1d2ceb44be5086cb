"""mypy --strict on calls that pass the enumerations' values and the options records
(typed_enum_arguments.py): a value string outside an enumeration's values and a dict where an
options record is taken are each reported, and every member, value and record is taken. The
stubs type such an argument as its enumeration or ``Literal`` of its values, and an options
argument as its class."""

from pathlib import Path

from test_typed_surface import _mypy

SCRIPT = Path(__file__).with_name("typed_enum_arguments.py")


def test_mypy_strict_reports_each_wrong_value_and_takes_every_right_one(tmp_path):
    script = SCRIPT.read_text(encoding="utf-8")
    expected = {
        number: {line.split("# mistake: ")[1]}
        for number, line in enumerate(script.splitlines(), start=1)
        if "# mistake: " in line
    }
    reported, output = _mypy(tmp_path, script)
    assert reported == expected, output
