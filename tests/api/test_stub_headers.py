"""Each checked-in stub says in its first line which module of the source tree it is written
from, and that module is the one beside it."""

from pathlib import Path

_SOURCE = Path(__file__).resolve().parents[2] / "src"
_STUBS = sorted((_SOURCE / "pavix").rglob("*.pyi"))


def test_every_stub_names_the_module_beside_it():
    assert _STUBS
    wrong = []
    for stub in _STUBS:
        module = stub.with_suffix(".py")
        named = f"# Written from {module.relative_to(_SOURCE).as_posix()} by "
        first = stub.read_text(encoding="utf-8").partition("\n")[0]
        if not (module.is_file() and first.startswith(named)):
            wrong.append(f"{stub.relative_to(_SOURCE)}: {first}")
    assert wrong == []
