"""Writes the functions made from the parameter rows of ``pavix._operations`` into the
modules that hold them, as plain source.

    python scripts/generate_operations.py           # rewrite the made functions in src/pavix
    python scripts/generate_operations.py --check   # fail, naming each stale module

A module marks where its functions go with a comment block: its first line is MARK, the
lines after it (each "# " and a line of Python) one expression that gives the functions'
entries (dicts of "name", "parameters" and "keywords" as rows of ``pavix._operations``,
"returns", "doc", "body" (a statement or a list of them), and optionally "decorator" (a
name or a tuple of names), "annotations" and "asynchronous"; or "name" and "binds", a public
path, the "module:name" of its function and, for a class's member, its qualified name,
written as a function importing it at the first call and a ``PublicFunction`` assignment,
a static one with "static"; or "name" and "imports" or "names", an import of a function and
a public path naming it, for a module loading its functions with itself; or "name" and
"table", a dict of texts written as a literal), and the line END closes the functions. The
expression is parsed, never run as code: it may name the builders beside this script
(``made``, ``made_writers``), ``_operations`` and the module's own names, call them, and
combine their results with literals, operators, conditions and comprehensions
(scripts/expression_reader.py). A parameter's annotation text of None (its
row's or the entry's replacement) writes none; a default named by ``Named`` is written as
that name, any other by its ``repr``. A docstring that must stay one line as the function
holds it may be longer than a line (pyproject.toml lets the modules of such functions have
it). The functions take the indentation of the mark, so a class body can hold them.

The rows and the modules are read from this tree's src/ (the compiled extensions, which the
tree holds only as C++ sources, from the installed package: build first with
``bash scripts/bootstrap.sh``), so an edited row is seen at once; the written files are
formatted by ruff as the rest of the tree is. The stubs (.pyi) of the modules holding made
functions, and of every module that binds them (a public path, a document's methods), are
then written from the source as it stands (scripts/generate_stubs.py), so they follow a row
without a reinstall; ``--check`` checks those of the modules holding made functions.

What a written public function does: one call of its module's checker (``_checks.<name>``,
made from the rows' check column; a refused argument is named as "f(): argument 'x': ...", a
path-like handed on as its text), then an import inside the function (loading a public
module loads no reader or writer) and one call by name of the unchecked function that does
the work (a writer's or a regeneration's: its format's body in ``pavix._formats``), every
argument by name, the options groups made into their records (a ``projection`` becomes one
``ProjectionOptions``); what a writing row declares beyond that (an output refused at the
call, the run on a worker of an awaitable form) is written there too
(scripts/made_writers.py). Nothing below checks again, so each argument is checked once
however many names it passes. An awaitable function is marked by
``pavix._coroutines.coroutine_function``, so it checks at the call and returns the target's
coroutine; the blocking form of an asynchronous operation runs it through
``pavix._coroutines.own_loop.run_on_own_loop``. Methods (a document's ``export`` and
``regen``, the readers' ``extract``, the memory's operations) are written into their class's
body.
"""

import argparse
import difflib
import importlib
import re
import subprocess
import sys
from pathlib import Path

from expression_reader import read_expression
from source_tree import use_source_tree

REPO = Path(__file__).resolve().parents[1]
PACKAGE = REPO / "src" / "pavix"
MARK = "# Made from the rows by scripts/generate_operations.py; edit the rows or this call:"
END = "# End of the functions made from the rows."
_MARK_LINE = re.compile(r"^(?P<indent>[ ]*)" + re.escape(MARK) + r"\n")


def _parameter_text(parameter, annotations, table):
    name, annotation, default = parameter[:3]
    annotation = annotations.get(name, annotation)
    text = name if annotation is None else f"{name}: {annotation}"
    if default is table.REQUIRED:
        return text
    return f"{text} = {default if isinstance(default, table.Named) else repr(default)}"


def _doc_text(doc, indent):
    """A docstring literal: written over its own lines where that gives back the same text
    (the rows write their continuation lines indented as the function's body), else as one
    literal with escapes."""
    lines = doc.split("\n")
    body = indent + "    "
    # Continuation lines keep the body's indentation or are blank; a line ends in spaces only
    # where it is the last, blank (the closing indentation) or the only one.
    plain = (
        '"""' not in doc
        and "\\" not in doc
        and not doc.endswith('"')
        and all(line == "" or line.startswith(body) for line in lines[1:])
        and all(line == line.rstrip() for line in lines[:-1])
        and (len(lines) == 1 or lines[-1].strip() == "" or lines[-1] == lines[-1].rstrip())
    )
    return '"""' + doc + '"""' if plain else repr(doc)


def _binding_lines(function, indent):
    """A public path of a function defined elsewhere ("module:name"): named by assignment
    beside the function that imports it at the first call, so reading the module (or walking
    its imports) shows where the call goes, and importing the module loads nothing more."""
    path, home, *qualname = function["binds"]
    module, _, name = home.partition(":")
    load = f"_load_{function['name']}"
    bound = f"PublicFunction({', '.join([repr(path), load, *map(repr, qualname)])})"
    if function.get("static"):
        bound = f"staticmethod({bound})"
    return [
        f"{indent}def {load}():",
        f"{indent}    from {module} import {name}",
        "",
        f"{indent}    return {name}",
        "",
        f"{indent}{function['name']} = {bound}",
        "",
    ]


def _at_hand_lines(function, indent):
    """An import of a function under a name of the module's own ("imports": "module:name"),
    or a public path naming a function so imported ("names": the path, that name and, for a
    class's member, its qualified name; a static one with "static")."""
    if "imports" in function:
        module, _, name = function["imports"].partition(":")
        return [f"{indent}from {module} import {name} as {function['name']}"]
    bound = f"PublicFunction.of({', '.join(map(repr, function['names'][:1]))}"
    bound += "".join(f", {text}" for text in function["names"][1:2])
    bound += "".join(f", {text!r}" for text in function["names"][2:]) + ")"
    if function.get("static"):
        bound = f"staticmethod({bound})"
    return [f"{indent}{function['name']} = {bound}"]


def _table_lines(function, indent):
    """A module's table ("table": a dict of texts) as a literal assigned to the entry's name."""
    lines = [f"{indent}{function['name']} = {{"]
    lines += [f"{indent}    {key!r}: {value!r}," for key, value in function["table"].items()]
    return [*lines, f"{indent}}}", ""]


def function_text(functions, indent, table):
    """The source of ``functions`` at ``indent``."""
    lines = []
    for function in functions:
        if "table" in function:
            lines += _table_lines(function, indent)
            continue
        if "binds" in function:
            lines += _binding_lines(function, indent)
            continue
        if "imports" in function or "names" in function:
            lines += _at_hand_lines(function, indent)
            continue
        annotations = function.get("annotations") or {}
        texts = [_parameter_text(p, annotations, table) for p in function["parameters"]]
        if function["keywords"]:
            texts += ["*", *(_parameter_text(p, annotations, table) for p in function["keywords"])]
        decorators = function.get("decorator") or ()
        for decorator in (decorators,) if isinstance(decorators, str) else decorators:
            lines.append(f"{indent}@{decorator}")
        keyword = "async def" if function.get("asynchronous") else "def"
        returns = "" if function["returns"] is None else f" -> {function['returns']}"
        lines.append(f"{indent}{keyword} {function['name']}({', '.join(texts)}){returns}:")
        if function["doc"] is not None:
            lines.append(f"{indent}    {_doc_text(function['doc'], indent)}")
        body = function["body"]
        for statement in (body,) if isinstance(body, str) else body:
            lines.append(f"{indent}    {statement}")
        lines.append("")
    if functions and "imports" in functions[-1]:
        lines.append("")  # the import block ends before the closing mark
    return "\n".join(lines)


def _module_name(path):
    parts = path.relative_to(REPO / "src").with_suffix("").parts
    return ".".join(parts[:-1] if parts[-1] == "__init__" else parts)


def _blocks(text):
    """(start, end, indent, expression) of each marked block of ``text``: ``start`` and
    ``end`` bound the made functions."""
    lines = text.splitlines(keepends=True)
    offsets = [0]
    for line in lines:
        offsets.append(offsets[-1] + len(line))
    index = 0
    while index < len(lines):
        found = _MARK_LINE.match(lines[index])
        if not found:
            index += 1
            continue
        indent = found["indent"]
        expression = []
        index += 1
        while (
            index < len(lines)
            and lines[index].startswith(indent + "#")
            and lines[index].strip() != END
        ):
            expression.append(lines[index][len(indent) + 2 :])
            index += 1
        start = index
        while index < len(lines) and lines[index].strip() != END:
            index += 1
        if index == len(lines):
            raise SystemExit(f"a block of made functions has no closing line {END!r}")
        yield offsets[start], offsets[index], indent, "".join(expression)
        index += 1


def _builders():
    """The names every block may use besides its module's own."""
    import made_functions
    import made_writers

    from pavix import _operations

    return {
        "made": made_functions,
        "made_writers": made_writers,
        "_operations": _operations,
    }


def made(path, text):
    """``text`` of the module at ``path`` with its made functions written afresh."""
    blocks = list(_blocks(text))
    if not blocks:
        return text
    try:
        namespace = vars(importlib.import_module(_module_name(path)))
    except NameError:
        # A module whose later lines use functions not yet written: its calls must then
        # make do with the tables.
        namespace = {}
    names = {**_builders(), **namespace}
    pieces, last = [], 0
    for start, end, indent, expression in blocks:
        functions = read_expression(expression, names, where=_module_name(path))
        pieces += [text[last:start], function_text(functions, indent, names["_operations"]), "\n"]
        last = end
    pieces.append(text[last:])
    return _formatted(path, "".join(pieces))


def _formatted(path, text):
    done = subprocess.run(
        [sys.executable, "-m", "ruff", "format", "--quiet", "--stdin-filename", str(path), "-"],
        input=text,
        capture_output=True,
        text=True,
        cwd=REPO,
        check=True,
    )
    return done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--passes-left", type=int, default=4, help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    use_source_tree()
    stale = []
    holding = []
    for path in sorted(PACKAGE.rglob("*.py")):
        text = path.read_text(encoding="utf-8")
        if MARK not in text:
            continue
        holding.append(_module_name(path))
        fresh = made(path, text)
        if fresh == text:
            continue
        stale.append(path)
        if arguments.check:
            sys.stdout.writelines(
                difflib.unified_diff(
                    text.splitlines(True), fresh.splitlines(True), str(path), "made from the rows"
                )
            )
        else:
            path.write_text(fresh, encoding="utf-8")
    if arguments.check and stale:
        for path in stale:
            print(f"out of date: {_module_name(path)} ({path.relative_to(REPO)})")
        print(f"{len(stale)} module(s) out of date: run python scripts/generate_operations.py")
        return 1
    if stale:
        # A written module may be what another's functions are made from (their targets'
        # signatures): this interpreter holds it as it was, so a fresh one goes on until
        # nothing changes, and writes the stubs then.
        if arguments.passes_left == 0:
            print("the made functions still change after several passes: a block feeds itself")
            return 1
        command = [sys.executable, __file__, f"--passes-left={arguments.passes_left - 1}"]
        return subprocess.run(command, cwd=REPO).returncode
    # Written, every stub is written again: a public path that binds a made function by
    # name, or a class whose methods are such functions, declares what the rows give; the
    # check looks at the modules holding made functions (scripts/check_stubs.sh checks all).
    return _stubs(holding if arguments.check else None, check=arguments.check)


def _stubs(modules, *, check):
    """Writes (or checks) the stubs of ``modules`` (of every module for None) from the source
    as it now stands, in an interpreter of their own that reads the written files."""
    command = [sys.executable, str(Path(__file__).with_name("generate_stubs.py"))]
    command += ["--check"] * check + [f"--module={module}" for module in modules or ()]
    done = subprocess.run(command, capture_output=True, text=True, cwd=REPO)
    sys.stdout.write(done.stdout)
    if done.returncode != 0:
        sys.stdout.write(done.stderr)
        if check:
            print(
                "the stubs of the written functions are out of date: run"
                " python scripts/generate_operations.py"
            )
    return done.returncode


if __name__ == "__main__":
    sys.exit(main())
