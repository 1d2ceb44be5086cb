"""The walk one public call takes through the package's rooms, traced as it runs.

    python scripts/call_walk.py write.po          # one call, against the installed package
    python scripts/call_walk.py regen.xlsx --calls
    python scripts/call_walk.py Pavix.output     # the facade's output to ".xlsx"
    PAVIX_DSN=... python scripts/call_walk.py memory.match   # the memory's calls need a server
    PAVIX_DSN=... python scripts/call_walk.py memory.load    # the second load of one catalogue

Every Python function of the package the call enters is placed in its module, the walk's
room: on the calling thread (``sys.setprofile``) and on every thread started while the call is
prepared or made (``threading.setprofile``), so the memory's own loop thread shows its work.
The walk is the rooms in the order the calls enter them, one room per stay (a run of calls in
the same module); a return is a stay in a module the walk has been in before. The call is made
once untraced first, so the walk is the call's own and not the first load of its modules.
Every row checker's call is printed with the arguments it was handed, and ``--calls`` prints
every call with its module. The script writes its inputs in a scratch folder and removes it;
it needs the built package (``bash scripts/bootstrap.sh``), and for the memory's calls a
server at ``PAVIX_DSN``, into whose memory ``memory.match`` loads one catalogue (the walk of
``memory.load`` is that catalogue's load into a memory that holds it already).
"""

from __future__ import annotations

import argparse
import os
import sys
import tempfile
import threading
from pathlib import Path

import import_graph

PACKAGE_DIR = Path(__file__).resolve().parents[1] / "src" / "pavix"


def _document():
    from pavix.data.structure import BaseStructure, Data

    units = {f"u{i}": Data(f"source {i}", f"target {i}") for i in range(3)}
    return BaseStructure("en", "de", units)


def _write_po(folder: Path):
    import pavix.write

    document = _document()
    return lambda: pavix.write.po(document, folder / "out.po")


def _write_xlsx(folder: Path):
    import pavix.write

    document = _document()
    return lambda: pavix.write.xlsx(document, folder / "out.xlsx")


def _facade_output(folder: Path):
    import pavix

    facade = pavix.Pavix(_document())
    return lambda: facade.output(folder / "out.xlsx")


def _regen_xlsx(folder: Path):
    import pavix.parse.write.regen

    document = _document()
    original = folder / "original.xlsx"
    pavix.parse.write.xlsx(document, original)
    return lambda: pavix.parse.write.regen.xlsx(document, original, folder / "out.xlsx")


_CATALOGUE = """msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"

msgid "Welcome to pavix!"
msgstr "Willkommen bei pavix!"
"""


def _catalogue(folder: Path) -> Path:
    path = folder / "messages.po"
    path.write_text(_CATALOGUE, encoding="utf-8")
    return path


def _parse_po(folder: Path):
    import pavix.parse

    path = _catalogue(folder)
    return lambda: pavix.parse.po(path, "en", "de")


def _facade_parse(folder: Path):
    import pavix

    path = _catalogue(folder)
    return lambda: pavix.Pavix.parse(path)


def _connect_sync(folder: Path):
    import pavix.database

    opened = []
    run = lambda: opened.append(pavix.database.connect_sync(os.environ["PAVIX_DSN"]))  # noqa: E731
    return run, lambda: [memory.close_sync() for memory in opened]


def _memory_match(folder: Path):
    import pavix.database
    import pavix.parse

    memory = pavix.database.connect_sync(os.environ["PAVIX_DSN"])
    memory.setup_sync()
    memory.load_sync(pavix.parse.po(_catalogue(folder), "en", "de"), progress=False)

    def run():
        return memory.match_sync(source="Welcome to pavix!", source_locale="en", target_locale="de")

    return run, memory.close_sync


def _memory_load(folder: Path):
    import pavix.database
    import pavix.parse

    memory = pavix.database.connect_sync(os.environ["PAVIX_DSN"])
    memory.setup_sync()
    document = pavix.parse.po(_catalogue(folder), "en", "de")
    return lambda: memory.load_sync(document, progress=False), memory.close_sync


CALLS = {
    "parse.po": _parse_po,
    "write.po": _write_po,
    "write.xlsx": _write_xlsx,
    "Pavix.output": _facade_output,
    "regen.xlsx": _regen_xlsx,
    "Pavix.parse": _facade_parse,
    "memory.connect_sync": _connect_sync,
    "memory.load": _memory_load,
    "memory.match": _memory_match,
}


def _watch_checkers(checked: list[tuple]) -> list[tuple]:
    """Puts a recorder in front of every row checker of the loaded modules (the
    ``_checks``-like namespaces of native checkers, and the memory's), which notes (checker,
    arguments by position, arguments by name) and calls it; returns what to put back."""
    import types

    import pavix.pavixcore

    checker_type = type(pavix.pavixcore.api.checker("f", (), "call"))
    watched = []
    for module in list(sys.modules.values()):
        if not (getattr(module, "__name__", "") or "").startswith("pavix"):
            continue
        for namespace in list(vars(module).values()):
            if not isinstance(namespace, types.SimpleNamespace):
                continue
            for attribute, checker in list(vars(namespace).items()):
                # The memory's checkers wrap a native one to read locales and syntaxes.
                memory_checker = getattr(checker, "__qualname__", "") == (
                    "_memory_checker.<locals>.check"
                )
                if isinstance(checker, checker_type) or memory_checker:
                    watched.append((namespace, attribute, checker))
                    setattr(namespace, attribute, _recorder(checker, checked))
    return watched


def _recorder(checker, checked):
    shown = repr(checker) if not hasattr(checker, "__qualname__") else "<memory checker>"

    def record(*given, **named):
        checked.append((shown, given, named))
        return checker(*given, **named)

    return record


def _is_loader(room: str, code) -> bool:
    """A public module's ``_load_<name>``: the import that finds a public name's function."""
    public = not any(part.startswith("_") for part in room.split(".")[1:])
    return public and code.co_qualname.startswith("_load_")


def walk(name: str) -> tuple[list[str], list[tuple[str, str, str]], list[tuple]]:
    """The module of each stay of the call ``name``, every call entered (module, file name,
    function) and each row checker's call (checker, arguments by position, by name)."""
    import pavix

    installed = Path(pavix.__file__).resolve().parent
    modules = import_graph.module_names(installed)
    by_file = {str(path.resolve()): module for module, path in modules.items()}
    calls: list[tuple[str, str, str]] = []
    checked: list[tuple] = []
    # Threads the preparation starts (the memory's loop) keep the profile; it notes calls only
    # while the traced run is made.
    recording = threading.Event()

    def profile(frame, event, argument):
        if event != "call" or not recording.is_set():
            return
        code = frame.f_code
        room = by_file.get(str(Path(code.co_filename).resolve()))
        # A public path's name (``pavix._public_function``) and the loader beside it only hand
        # the call to its function, as a module binding it by name did: no room of the walk.
        if room is not None and room != "pavix._public_function" and not _is_loader(room, code):
            calls.append((room, Path(code.co_filename).name, code.co_qualname))

    threading.setprofile(profile)
    with tempfile.TemporaryDirectory() as scratch:
        prepared = CALLS[name](Path(scratch))
        run, clean_up = prepared if isinstance(prepared, tuple) else (prepared, lambda: None)
        try:
            run()
            watched = _watch_checkers(checked)
            sys.setprofile(profile)
            recording.set()
            try:
                run()
            finally:
                recording.clear()
                sys.setprofile(None)
                threading.setprofile(None)
                for namespace, attribute, checker in watched:
                    setattr(namespace, attribute, checker)
        finally:
            clean_up()
    stays: list[str] = []
    for room, _file, _function in calls:
        if not stays or stays[-1] != room:
            stays.append(room)
    return stays, calls, checked


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("call", choices=sorted(CALLS))
    parser.add_argument("--calls", action="store_true")
    options = parser.parse_args(arguments)
    stays, calls, checked = walk(options.call)
    returns = len(stays) - len(set(stays))
    print(f"{options.call}: {len(set(stays))} rooms, {len(stays)} stays, {returns} returns")
    print("  " + " > ".join(room.removeprefix("pavix.") for room in stays))
    if options.calls:
        for room, _file, function in calls:
            print(f"  {room:44} {function}")
    for checker, given, named in checked:
        shown = [type(value).__name__ for value in given]
        shown += [f"{key}={type(value).__name__}" for key, value in named.items()]
        print(f"  {checker} called with {len(given) + len(named)} arguments: {', '.join(shown)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
