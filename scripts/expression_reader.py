"""Reads the expression of a block of made functions without running it as code.

The expression is parsed with ``ast`` and each node it may hold is worked out here: literals,
names (of the block's module, of the builders, and ``zip``), attributes and subscripts,
calls of functions of the package or of the builders, ``+``, comparisons, conditions,
f-strings and comprehensions. Any other node stops the generator, naming the module.
"""

import ast
import operator
import types

_OPERATORS = {ast.Add: operator.add}
_COMPARISONS = {
    ast.Eq: operator.eq,
    ast.NotEq: operator.ne,
    ast.In: lambda left, right: left in right,
    ast.NotIn: lambda left, right: left not in right,
}
_BUILTINS = {"zip": zip, "None": None, "True": True, "False": False}
# Where a called function may come from: the package and the builders beside the generator.
_CALLABLE_HOMES = ("pavix", "made_functions", "made_exporters", "made_writers")
# Methods of plain values that read them and change nothing.
_READING_METHODS = {
    dict: ("get", "items", "keys", "values"),
    str: ("format", "join", "startswith", "endswith"),
}


def _may_call(function):
    if function is zip:
        return True
    if isinstance(function, types.BuiltinMethodType):
        owner = getattr(function, "__self__", None)
        return function.__name__ in _READING_METHODS.get(type(owner), ())
    home = getattr(function, "__module__", None) or ""
    return isinstance(function, types.FunctionType) and home.partition(".")[0] in _CALLABLE_HOMES


class ExpressionRefused(SystemExit):
    """An expression that holds what the reader does not take."""


def read_expression(text, names, *, where):
    """The value of the expression ``text`` with ``names`` bound; ``where`` (the module's
    name) is named in a refusal."""
    tree = ast.parse("(\n" + text + ")", mode="eval")
    return _Reader(names, where).read(tree.body)


class _Reader:
    def __init__(self, names, where):
        self._scopes = [dict(names)]
        self._where = where

    def _refuse(self, node, why):
        line = getattr(node, "lineno", 1) - 1
        raise ExpressionRefused(f"{self._where}: line {line} of its block: {why}")

    def read(self, node):
        method = getattr(self, "_" + type(node).__name__, None)
        if method is None:
            self._refuse(node, f"{type(node).__name__} is not taken")
        return method(node)

    def _items(self, nodes):
        values = []
        for node in nodes:
            if isinstance(node, ast.Starred):
                values.extend(self.read(node.value))
            else:
                values.append(self.read(node))
        return values

    def _Constant(self, node):
        return node.value

    def _Name(self, node):
        for scope in reversed(self._scopes):
            if node.id in scope:
                return scope[node.id]
        if node.id in _BUILTINS:
            return _BUILTINS[node.id]
        self._refuse(node, f"the name {node.id!r} is not bound")

    def _Attribute(self, node):
        if node.attr.startswith("__"):
            self._refuse(node, f"the attribute {node.attr!r} is not taken")
        return getattr(self.read(node.value), node.attr)

    def _Subscript(self, node):
        return self.read(node.value)[self.read(node.slice)]

    def _Call(self, node):
        function = self.read(node.func)
        if not _may_call(function):
            self._refuse(node, f"{ast.unparse(node.func)} is not a function it may call")
        keywords = {}
        for keyword in node.keywords:
            if keyword.arg is None:
                keywords.update(self.read(keyword.value))
            else:
                keywords[keyword.arg] = self.read(keyword.value)
        return function(*self._items(node.args), **keywords)

    def _List(self, node):
        return self._items(node.elts)

    def _Tuple(self, node):
        return tuple(self._items(node.elts))

    def _Dict(self, node):
        value = {}
        for key, item in zip(node.keys, node.values, strict=True):
            if key is None:
                value.update(self.read(item))
            else:
                value[self.read(key)] = self.read(item)
        return value

    def _BinOp(self, node):
        operation = _OPERATORS.get(type(node.op))
        if operation is None:
            self._refuse(node, f"the operator {type(node.op).__name__} is not taken")
        return operation(self.read(node.left), self.read(node.right))

    def _Compare(self, node):
        left = self.read(node.left)
        for op, comparator in zip(node.ops, node.comparators, strict=True):
            compare = _COMPARISONS.get(type(op))
            if compare is None:
                self._refuse(node, f"the comparison {type(op).__name__} is not taken")
            right = self.read(comparator)
            if not compare(left, right):
                return False
            left = right
        return True

    def _IfExp(self, node):
        return self.read(node.body) if self.read(node.test) else self.read(node.orelse)

    def _JoinedStr(self, node):
        return "".join(
            self._formatted(part) if isinstance(part, ast.FormattedValue) else part.value
            for part in node.values
        )

    def _formatted(self, node):
        if node.format_spec is not None:
            self._refuse(node, "a format specification is not taken")
        value = self.read(node.value)
        return repr(value) if node.conversion == ord("r") else str(value)

    def _ListComp(self, node):
        return list(self._comprehension(node))

    def _GeneratorExp(self, node):
        return self._comprehension(node)

    def _comprehension(self, node):
        values = []
        self._loop(node.generators, node.elt, values)
        return iter(values)

    def _loop(self, generators, element, values):
        if not generators:
            values.append(self.read(element))
            return
        first, rest = generators[0], generators[1:]
        for item in self.read(first.iter):
            self._scopes.append(self._bound(first.target, item))
            try:
                if all(self.read(test) for test in first.ifs):
                    self._loop(rest, element, values)
            finally:
                self._scopes.pop()

    def _bound(self, target, item):
        if isinstance(target, ast.Name):
            return {target.id: item}
        if isinstance(target, ast.Tuple) and all(isinstance(n, ast.Name) for n in target.elts):
            return dict(zip((n.id for n in target.elts), item, strict=True))
        self._refuse(target, "a loop may bind names or a tuple of names only")
