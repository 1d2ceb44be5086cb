"""Functions compiled from the parameter rows of ``pavix._operations``.

A function is written as text from its rows (names, kinds, defaults, annotation texts, one
statement of body) and compiled in the namespace of the module that holds it, so it is the
function the same lines written there would give. The module imports nothing but the table
of rows: the public modules and the document model may both use it without loading a
reader or a writer.
"""

import __future__

from pavix import _operations as _table


def _parameter_text(parameter, annotations):
    """A parameter row as source text: a ``Named`` default by its name, any other by its
    ``repr``; an annotation text of None (the row's or the replacement's) writes none."""
    name, annotation, default = parameter[:3]
    annotation = annotations.get(name, annotation)
    text = name if annotation is None else f"{name}: {annotation}"
    if default is _table.REQUIRED:
        return text
    return f"{text} = {default if isinstance(default, _table.Named) else repr(default)}"


def define_functions(namespace, functions, *, into=None):
    """Defines in ``namespace`` (a module's globals; or, given ``into``, in that dict, the
    functions still reading the module's globals) one function per entry of
    ``functions``: dicts of "name", "parameters" and "keywords" (parameter rows of
    ``pavix._operations``, the latter keyword-only), "returns" (annotation text, or None for
    none), "doc" (or None), "body" (one statement), and optionally "decorator" (a name),
    "annotations" (annotation texts that replace the rows' by parameter name; None removes
    one) and "asynchronous" (an ``async def``). Each is compiled from its text in the
    module's namespace, so it is the function the same lines written in the module would
    give: its signature, its annotations (postponed when the module postpones its own), its
    errors for a call that does not fit, and ``locals()`` in its body."""
    lines = []
    for function in functions:
        annotations = function.get("annotations") or {}
        texts = [_parameter_text(p, annotations) for p in function["parameters"]]
        if function["keywords"]:
            texts += ["*", *(_parameter_text(p, annotations) for p in function["keywords"])]
        if function.get("decorator"):
            lines.append(f"@{function['decorator']}")
        keyword = "async def" if function.get("asynchronous") else "def"
        returns = "" if function["returns"] is None else f" -> {function['returns']}"
        lines.append(f"{keyword} {function['name']}({', '.join(texts)}){returns}:")
        if function["doc"] is not None:
            lines.append(f"    {function['doc']!r}")
        lines.append(f"    {function['body']}")
    postponed = namespace.get("annotations") is __future__.annotations
    flags = __future__.annotations.compiler_flag if postponed else 0
    name = namespace["__name__"]
    code = compile("\n".join(lines) + "\n", f"<rows of {name}>", "exec", flags, dont_inherit=True)
    exec(code, namespace, into)


def define_methods(cls, namespace, functions):
    """Adds to the class ``cls`` one method per entry of ``functions`` (as
    ``define_functions`` takes them, the first parameter the instance), compiled in
    ``namespace`` (the globals of the class's module) and named as methods written in the
    class body would be."""
    methods = {}
    define_functions(namespace, functions, into=methods)
    for name, method in methods.items():
        qualname = f"{cls.__qualname__}.{name}"
        method.__qualname__ = qualname
        # A class method's function is named as well: a call that does not fit names it.
        getattr(method, "__func__", method).__qualname__ = qualname
        setattr(cls, name, method)
