"""Writes the .pyi stubs of every module under src/pavix from the source tree.

    python scripts/generate_stubs.py           # rewrite the stubs in src/pavix
    python scripts/generate_stubs.py --check   # fail when a checked-in stub is out of date
    python scripts/generate_stubs.py --module pavix.parse   # that module's stub only

Run it with the project's interpreter from any directory once the compiled extensions are
built (bash scripts/bootstrap.sh): the modules are imported from this tree's src/, so a stub
follows an edited signature without a reinstall (scripts/generate_operations.py runs it for
the modules it writes); stubtest (scripts/check_stubs.sh) compares the stubs with the
installed package. Records are described by their own tables (field names, annotations,
defaults, frozen or not); enumerations by their members; functions and methods by their
signatures, with the annotations the source gives. Re-exports follow the module's imports; a
class or function that names a public path as its home is declared in the stub of the module
that writes it, and the public path's stub re-exports it from there.
"""

import argparse
import ast
import builtins
import dataclasses
import enum
import functools
import importlib
import importlib.machinery
import inspect
import keyword
import re
import subprocess
import sys
import types
import typing
from collections import abc
from pathlib import Path

from source_tree import use_source_tree

REPO = Path(__file__).resolve().parents[1]
SOURCE = REPO / "src"
PACKAGE = SOURCE / "pavix"
COMPILED_ALLOWLIST = REPO / "build" / "stubtest" / "compiled-allowlist.txt"


def header(path):
    """The first line of the stub at ``path``: the module of src/ it is written from."""
    source = path.with_suffix(".py").relative_to(SOURCE).as_posix()
    return f"# Written from {source} by scripts/generate_stubs.py.\n# Do not edit.\n"


# What every record class gets from the record engine rather than from its table.
RECORD_PROTOCOL = {
    "__reduce__",
    "__setstate__",
    "__dataclass_fields__",
    "__dataclass_params__",
    "__match_args__",
    "__doc__",
    "__module__",
    "__new__",
}


# The engine checks a container field's own type (dict, list, anything iterable), not what
# it holds; what a field holds is declared here, so that a typed program's loop over a
# document's units sees Data, not Any. (module, record, field) -> annotation text.
RECORD_FIELD_TYPES = {
    ("pavix.data.structure", "BaseStructure", "data"): "dict[str, Data]",
    ("pavix.data.structure", "StreamingStructure", "items"): "Iterable[tuple[str, Data]]",
    ("pavix.data.structure", "Data", "targets"): "dict[str, TargetData]",
    ("pavix.data.structure", "Data", "comments"): "list[Comment]",
    ("pavix.data.structure", "TargetData", "comments"): "list[Comment]",
}


# Fields that take a member of their enumeration or its value as text (the engine turns the
# value into the member, as the README tells of a unit's status) and give back the member: a
# property whose setter takes both. (module, record, field) -> the enumeration's name there.
RECORD_FIELDS_TAKING_VALUES = {
    ("pavix.data.structure", "Data", "status"): "TranslationStatus",
    ("pavix.data.structure", "TargetData", "status"): "TranslationStatus",
}


# Annotations of methods whose module does not import the types they name: the document
# model's Office writers and regenerators take the Office options and give the Office result,
# whose modules load the Office code. (module, qualified name) -> {parameter or "return":
# annotation, a class named by its full path}.
_OFFICE_OPTIONS = "pavix.office.options.OfficeExportOptions | None"
_OFFICE_RESULT = "pavix.office.models.OfficeExportResult"
METHOD_ANNOTATIONS = {
    ("pavix.data._dispatchers", "ExportProxy.docx"): {
        "options": _OFFICE_OPTIONS,
        "return": _OFFICE_RESULT,
    },
    ("pavix.data._dispatchers", "ExportProxy.pptx"): {
        "options": _OFFICE_OPTIONS,
        "return": _OFFICE_RESULT,
    },
    ("pavix.data._dispatchers", "RegenProxy.docx"): {"return": _OFFICE_RESULT},
    ("pavix.data._dispatchers", "RegenProxy.pptx"): {
        "options": _OFFICE_OPTIONS,
        "return": _OFFICE_RESULT,
    },
}


# What a dataclass decorator makes; a stub declared as a dataclass gets them from mypy.
DATACLASS_MADE = {
    "__init__",
    "__repr__",
    "__eq__",
    "__hash__",
    "__setattr__",
    "__delattr__",
    "__match_args__",
    "__getstate__",
    "__setstate__",
}

# Special attributes every class has, or the runtime manages: never part of a stub.
CLASS_MACHINERY = {
    "__new__",
    "__init_subclass__",
    "__subclasshook__",
    "__getattr__",
    "__getattribute__",
    "__setattr__",
    "__delattr__",
}


def binds_a_function(value):
    """Whether the class attribute ``value`` is a descriptor standing for a function it binds
    to what an instance holds: a callable (no function itself) that shows a signature of its
    own and wraps the function."""
    if is_python_function(value) or isinstance(value, property | classmethod | staticmethod):
        return False
    return (
        hasattr(type(value), "__get__")
        and callable(value)
        and "__signature__" in dir(type(value))
        and is_python_function(inspect.unwrap(value))
    )


def is_python_function(value):
    """A function, or a function-like object marking one as a coroutine function (its
    ``__wrapped__`` is the function)."""
    if inspect.isfunction(value):
        return True
    return inspect.isfunction(getattr(value, "__wrapped__", None)) and (
        inspect.iscoroutinefunction(value)
    )


def module_names():
    names = []
    for path in sorted(PACKAGE.rglob("*.py")):
        parts = path.relative_to(SOURCE).with_suffix("").parts
        names.append(".".join(parts[:-1] if parts[-1] == "__init__" else parts))
    return names


def extension_modules():
    """The public compiled extension modules the installed package holds (stubtest passes
    over private modules without stubs)."""
    import pavix

    found = []
    for directory in pavix.__path__:
        for path in sorted(Path(directory).iterdir()):
            for suffix in importlib.machinery.EXTENSION_SUFFIXES:
                if path.name.endswith(suffix) and not path.name.startswith("_"):
                    found.append(f"pavix.{path.name.removesuffix(suffix)}")
                    break
    return found


def stub_path(name):
    path = SOURCE.joinpath(*name.split("."))
    return path / "__init__.pyi" if path.is_dir() else path.with_suffix(".pyi")


def is_alias(value):
    return isinstance(value, types.UnionType) or typing.get_origin(value) is not None


# Enumerations a parameter typed "it or str" takes other texts of as well: a placeholder
# syntax is also named by gettext's flag ("python-format").
TAKES_OTHER_TEXTS = {"pavix.placeholders.PlaceholderSyntax"}


def takes_its_values(value):
    """Whether ``value`` is an enumeration of the package whose members are texts: a
    parameter typed "it or str" takes a member or one of its values, and nothing else."""
    return (
        isinstance(value, enum.EnumMeta)
        and issubclass(value, str)
        and value.__module__.partition(".")[0] == "pavix"
        and f"{value.__module__}.{value.__qualname__}" not in TAKES_OTHER_TEXTS
        and len(value) > 0
    )


def _resolved(word, namespace):
    """What the dotted name ``word`` names in ``namespace`` (or the builtins), or None."""
    head, *rest = word.split(".")
    obj = namespace.get(head, getattr(builtins, head, None))
    for attr in rest:
        obj = getattr(obj, attr, None)
    return obj


def is_type_variable(value):
    return isinstance(value, typing.TypeVar | typing.ParamSpec)


@functools.cache
def source_tree(path):
    """The syntax tree of the source file at ``path``, parsed once for every reader of it."""
    return ast.parse(Path(path).read_text())


def module_definitions(modules):
    """Where each type alias and type variable is defined: id(value) -> (module, name).

    Only assignments that make a new value count, so a module that imports an alias, or
    binds it again under its own name, names the module that defined it.
    """
    found = {}
    for name, module in modules.items():
        tree = source_tree(module.__file__)
        for node in [*tree.body, *type_checking_statements(tree)]:
            if isinstance(node, ast.Assign):
                targets, value = node.targets, node.value
            elif isinstance(node, ast.AnnAssign) and node.value is not None:
                targets, value = [node.target], node.value
            else:
                continue
            if isinstance(value, ast.Name | ast.Attribute):
                continue
            for target in targets:
                if not isinstance(target, ast.Name):
                    continue
                runtime = getattr(module, target.id, None)
                if is_alias(runtime) or is_type_variable(runtime):
                    found.setdefault(id(runtime), (name, target.id))
    return found


def written_homes(modules):
    """Where each class and function that names a public path as its home is written:
    id(value) -> (module, name). Its stub is written from that module, and the public path's
    stub re-exports it from there."""
    found = {}
    for name, module in modules.items():
        for node in source_tree(module.__file__).body:
            if isinstance(node, ast.ClassDef | ast.FunctionDef | ast.AsyncFunctionDef):
                defined = node.name
            elif (
                # A record class the module makes by a call (not one it binds again).
                isinstance(node, ast.Assign)
                and isinstance(node.value, ast.Call)
                and [type(target) for target in node.targets] == [ast.Name]
            ):
                defined = node.targets[0].id
            else:
                continue
            value = vars(module).get(defined)
            home = getattr(value, "__module__", None)
            if (
                home != name
                and home in modules
                and (isinstance(value, type) or is_python_function(value))
            ):
                found.setdefault(id(value), (name, defined))
    return found


def source_imports(module):
    """Names the module's source imports from other pavix modules: name -> (module, original)."""
    tree = source_tree(module.__file__)
    found = {}
    for node in tree.body:
        if (
            isinstance(node, ast.ImportFrom)
            and node.level == 0
            and node.module
            and (node.module == "pavix" or node.module.startswith("pavix."))
        ):
            for alias in node.names:
                found[alias.asname or alias.name] = (node.module, alias.name)
    return found


def defines_type_checking(tree):
    """Whether the module sets ``TYPE_CHECKING = False`` itself: it does so to keep what it
    needs only for annotations (the typing module, protocols, aliases, classes of modules
    loaded later) from being loaded with it."""
    return any(
        isinstance(node, ast.Assign)
        and [ast.unparse(target) for target in node.targets] == ["TYPE_CHECKING"]
        for node in tree.body
    )


def type_checking_statements(tree):
    """The statements of the ``if TYPE_CHECKING:`` blocks of such a module."""
    if not defines_type_checking(tree):
        return []
    return [
        statement
        for node in tree.body
        if isinstance(node, ast.If) and ast.unparse(node.test) == "TYPE_CHECKING"
        for statement in node.body
    ]


def add_type_checking_names(module):
    """Runs the ``if TYPE_CHECKING:`` blocks of such a module into its namespace, adding the
    names they define where the module lacks them, so that its stub names and declares them
    as a type checker reads the source."""
    statements = type_checking_statements(source_tree(module.__file__))
    if not statements:
        return
    scratch = dict(vars(module))
    block = ast.Module(body=statements, type_ignores=[])
    exec(compile(block, module.__file__, "exec"), scratch)
    for name, value in scratch.items():
        if name not in vars(module):
            setattr(module, name, value)


def compiled_parameters(function):
    """(parameter text, (default,) or None) from a nanobind signature; None when it has none.

    The bindings take their arguments as plain objects and check them natively, so the
    declared types (``object``) say nothing and are left out.
    """
    signatures = getattr(function, "__nb_signature__", None)
    if not signatures or len(signatures) != 1:
        return None
    text, _, defaults = signatures[0]
    text = re.sub(r"\\(\d+)", r"__default_\1", text)
    try:
        node = ast.parse(text + ": ...").body[0]
    except SyntaxError:
        return None
    args = node.args
    out = []

    def default_of(expression):
        if expression is None:
            return None
        if isinstance(expression, ast.Name) and expression.id.startswith("__default_"):
            return (defaults[int(expression.id.removeprefix("__default_"))],)
        try:
            return (ast.literal_eval(expression),)
        except ValueError:
            return (Ellipsis,)

    positional = args.posonlyargs + args.args
    padded = [None] * (len(positional) - len(args.defaults)) + list(args.defaults)
    for index, (arg, default) in enumerate(zip(positional, padded, strict=True)):
        out.append((arg.arg, default_of(default)))
        if args.posonlyargs and index == len(args.posonlyargs) - 1:
            out.append(("/", None))
    if args.vararg:
        out.append(("*" + args.vararg.arg, None))
    elif args.kwonlyargs:
        out.append(("*", None))
    for arg, default in zip(args.kwonlyargs, args.kw_defaults, strict=True):
        out.append((arg.arg, default_of(default)))
    if args.kwarg:
        out.append(("**" + args.kwarg.arg, None))
    return out


def written_namespace(obj):
    """The globals an object's annotations were written against.

    A class or function that names a public module as its home may be written in another
    module: its functions' globals say which.
    """
    if callable(obj) and hasattr(obj, "__globals__"):
        return obj.__globals__
    if isinstance(obj, type):
        for member in vars(obj).values():
            function = getattr(member, "__func__", getattr(member, "fget", member))
            if inspect.isfunction(function) and function.__qualname__.startswith(obj.__qualname__):
                return function.__globals__
    return vars(sys.modules[obj.__module__])


def is_record(cls):
    return isinstance(cls, type) and dataclasses.is_dataclass(cls) and "__new__" in vars(cls)


class Stub:
    """The text of one module's stub and the imports it needs."""

    def __init__(self, module, stubbed, definitions, written):
        self.module = module
        self.definitions = definitions
        self.written_in = written
        self.name = module.__name__
        self.stubbed = stubbed
        self.imports = {}  # module -> {name: alias}
        self.submodules = []  # import lines of the submodules the module exports
        self.lines = []
        # Compiled functions, which stubtest cannot inspect, and compiled classes, whose
        # metaclass no stub can name.
        self.compiled = []
        self.current_class = None
        self.source_imports = source_imports(module)
        # Type variables a stub uses but no module defines: id -> name declared in this stub.
        self.local_type_variables = {}
        self.expanding = None  # the alias being spelt out

    # ---- names ---------------------------------------------------------------------------

    def need(self, module, name, alias=None):
        self.imports.setdefault(module, {})[name] = alias or name
        return alias or name

    def home_of(self, obj):
        """(module, name) where a class or function is defined, if a stub can import it."""
        if id(obj) in self.written_in:
            return self.written_in[id(obj)]
        module = getattr(obj, "__module__", None)
        qualname = getattr(obj, "__qualname__", None)
        if not module or not qualname or "." in qualname or "<" in qualname:
            return None
        if module.startswith("pavix") and module not in self.stubbed:
            return None  # the extension modules have no stubs
        try:
            if getattr(importlib.import_module(module), qualname) is not obj:
                return None
        except (ImportError, AttributeError):
            return None
        return module, qualname

    def ref(self, obj):
        """The annotation text naming a class (or typing special form)."""
        if obj is None or obj is type(None):
            return "None"
        if obj is typing.Any:
            return self.need("typing", "Any")
        if getattr(obj, "__module__", None) == "builtins":
            if getattr(builtins, obj.__qualname__, None) is obj:
                return obj.__qualname__
            for name, value in vars(types).items():  # mappingproxy and its kind
                if value is obj:
                    return self.need("types", name)
            return self.need("typing", "Any")
        home = self.home_of(obj)
        if home is None:
            return self.need("typing", "Any")
        if home[0] == self.name:
            return home[1]
        return self.need(*home)

    def annotation(self, value, namespace):
        """The text of a runtime annotation (a class, a typing form or a string)."""
        if value is inspect.Parameter.empty:
            return None
        if isinstance(value, str):
            return self.string_annotation(value, namespace)
        named = self.named(value)
        if named:
            return named
        if value is Ellipsis:
            return "..."
        origin, args = typing.get_origin(value), typing.get_args(value)
        if isinstance(value, types.UnionType) or origin is typing.Union:
            enumeration = next((arg for arg in args if takes_its_values(arg)), None)
            if enumeration is not None and str in args:
                # A member or one of its values: a type checker refuses any other text.
                args = tuple(arg for arg in args if arg is not str and arg is not enumeration)
                return " | ".join(
                    (
                        self.member_or_value(enumeration, namespace),
                        *(self.annotation(arg, namespace) for arg in args),
                    )
                )
            return " | ".join(self.annotation(arg, namespace) for arg in args)
        if origin is abc.Callable:
            params, result = args
            inner = (
                "..."
                if params is Ellipsis
                else ", ".join(self.annotation(p, namespace) for p in params)
            )
            return (
                f"{self.need('collections.abc', 'Callable')}[[{inner}], "
                f"{self.annotation(result, namespace)}]"
            )
        if origin is not None:
            inner = ", ".join(self.annotation(arg, namespace) for arg in args)
            return f"{self.ref(origin)}[{inner}]"
        if isinstance(value, type) or value is typing.Any or value is None:
            return self.ref(value)
        return self.need("typing", "Any")

    def named(self, value):
        """The name of an alias or type variable a module defines, imported where needed."""
        if not (is_alias(value) or is_type_variable(value)):
            return None
        if id(value) == self.expanding:
            self.expanding = None
            return None
        home = self.definitions.get(id(value))
        if home is not None and home[0] == self.name:
            return home[1]
        if home is not None and not (home[1].startswith("_") and is_alias(value)):
            return self.need(*home)
        if not is_type_variable(value):
            return None  # spelt out
        if getattr(typing, value.__name__, None) is value:
            return self.need("typing", value.__name__)
        # Made inside a function or another package: declared privately in this stub.
        return self.local_type_variables.setdefault(id(value), (f"_{value.__name__}", value))[0]

    def type_variable(self, name, value):
        """The declaration of a type variable under the given name."""
        kind = type(value).__name__
        arguments = [repr(name)]
        arguments += [self.annotation(item, {}) for item in getattr(value, "__constraints__", ())]
        bound = getattr(value, "__bound__", None)
        if bound is not None:
            arguments.append(f"bound={self.annotation(bound, {})}")
        for flag in ("covariant", "contravariant"):
            if getattr(value, f"__{flag}__", False):
                arguments.append(f"{flag}=True")
        return f"{name} = {self.need('typing', kind)}({', '.join(arguments)})"

    def string_annotation(self, text, namespace):
        def name(match):
            word = match.group(0)
            if word in ("None", "Any") or keyword.iskeyword(word):
                return self.need("typing", "Any") if word == "Any" else word
            head, *rest = word.split(".")
            obj = namespace.get(head, getattr(builtins, head, None))
            if obj is None and head == "pavix":
                # A class named by its full path where its module is not imported.
                module, _, attr = word.rpartition(".")
                obj, rest = getattr(importlib.import_module(module), attr, None), []
            for attr in rest:
                obj = getattr(obj, attr, None)
            if obj is None:
                return self.need("typing", "Any")
            named = self.named(obj)
            if named:
                return named
            return self.annotation(obj, namespace) if is_alias(obj) else self.ref(obj)

        enumerations = {}

        def named_enumeration(match):
            written = name(match)
            obj = _resolved(match.group(0), namespace)
            if takes_its_values(obj):
                enumerations[written] = obj
            return written

        written = re.sub(r"[A-Za-z_][\w.]*", named_enumeration, text)

        def member_or_value(match):
            # A member or one of its values: a type checker refuses any other text.
            enumeration = enumerations.get(match.group(1))
            if enumeration is None:
                return match.group(0)
            return self.member_or_value(enumeration, namespace)

        return re.sub(r"(?<![\w.])([A-Za-z_][\w.]*) \| str\b", member_or_value, written)

    # ---- values --------------------------------------------------------------------------

    def default(self, value):
        if value is None or isinstance(value, bool):
            return repr(value)
        if type(value) in (int, float) and abs(value) < 1e15:
            return repr(value)
        if type(value) is str and len(value) < 60:
            return repr(value)
        if isinstance(value, enum.Enum):
            return f"{self.ref(type(value))}.{value.name}"
        return "..."

    def signature(self, function, name, namespace, *, method=False, skip_first=False):
        try:
            sig = inspect.signature(function)
        except (TypeError, ValueError):
            return self.native_signature(function, name, method=method)
        params = list(sig.parameters.values())
        if skip_first and params:
            params = params[1:]
        written = inspect.unwrap(function)
        declared = METHOD_ANNOTATIONS.get(
            (getattr(written, "__module__", None), getattr(written, "__qualname__", None)), {}
        )
        texts, slash_at, star_done = [], None, False
        for index, param in enumerate(params):
            text = param.name
            kind = param.kind
            if kind is param.POSITIONAL_ONLY:
                slash_at = index
            if kind is param.KEYWORD_ONLY and not star_done:
                texts.append("*")
                star_done = True
            if kind is param.VAR_POSITIONAL:
                text, star_done = "*" + text, True
            elif kind is param.VAR_KEYWORD:
                text = "**" + text
            hint = self.annotation(declared.get(param.name, param.annotation), namespace)
            if hint:
                text += f": {hint}"
            if param.default is not param.empty:
                text += (" = " if hint else "=") + self.default(param.default)
            texts.append(text)
        if slash_at is not None:
            texts.insert(slash_at + 1, "/")
        if method:
            texts.insert(0, "cls" if skip_first == "cls" else "self")
        result = self.annotation(declared.get("return", sig.return_annotation), namespace)
        arrow = f" -> {result}" if result else ""
        kind = "async def" if inspect.iscoroutinefunction(function) else "def"
        return f"{kind} {name}({', '.join(texts)}){arrow}: ..."

    def native_signature(self, function, name, *, method=False, inherited=False):
        """A compiled function: its parameter names and defaults, where the binding shows them."""
        if not inherited:  # an inherited one is checked, or not, with its compiled class
            owner_class = f"{self.current_class}." if method and self.current_class else ""
            self.compiled.append(f"{self.name}.{owner_class}{name}")
        owner = ["self"] if method else []
        parsed = compiled_parameters(function)
        if parsed and method and parsed[0][0] == "self":
            parsed = parsed[1:]
        if parsed is None:
            any_ = self.need("typing", "Any")
            params = [*owner, f"*args: {any_}", f"**kwargs: {any_}"]
            return f"def {name}({', '.join(params)}) -> {any_}: ..."
        texts = []
        for text, default in parsed:
            texts.append(text if default is None else f"{text}={self.default(default[0])}")
        return f"def {name}({', '.join([*owner, *texts])}): ..."

    # ---- declarations --------------------------------------------------------------------

    def emit(self, text=""):
        self.lines.append(text)

    def enum_class(self, cls, name):
        namespace = written_namespace(cls)
        bases = ", ".join(self.ref(base) for base in cls.__bases__)
        members = list(cls.__members__.items())
        # A base enumeration without members is legitimate; mypy flags every such stub.
        ignore = "" if members else "  # type: ignore[misc]"
        self.emit(f"class {name}({bases}):{ignore}")
        if not members and issubclass(cls, str):
            # Members are made from their values, not the way a str is made.
            self.emit(f"    def __new__(cls, value: str) -> {self.need('typing', 'Self')}: ...")
        for attr, value in vars(cls).items():
            if inspect.isfunction(value) and attr in ("__str__", "__format__", "__repr__"):
                self.emit(
                    "    " + self.signature(value, attr, namespace, method=True, skip_first=True)
                )
        for member_name, member in members:
            if member_name == member.name:
                self.emit(f"    {member_name} = {member.value!r}")
            else:  # an alias of an earlier member
                self.emit(f"    {member_name} = {member.name}")
        if self.lines[-1].startswith(f"class {name}("):
            self.emit("    pass")

    def record_class(self, cls, name):
        namespace = written_namespace(cls)
        self.need("typing", "final")
        self.emit("@final")
        self.emit(f"class {name}:")
        fields = dataclasses.fields(cls)
        init = []
        for field in fields:
            declared = RECORD_FIELD_TYPES.get((cls.__module__, name, field.name))
            if declared is None:
                hint = self.string_annotation(field.type, namespace)
            else:
                hint = self.string_annotation(declared, {**namespace, "Iterable": abc.Iterable})
            enumeration = RECORD_FIELDS_TAKING_VALUES.get((cls.__module__, name, field.name))
            if enumeration is None:
                self.emit(f"    {field.name}: {hint}")
            else:
                hint = self.member_or_value(namespace[enumeration], namespace)
                self.emit("    @property")
                self.emit(f"    def {field.name}(self) -> {self.ref(namespace[enumeration])}: ...")
                self.emit(f"    @{field.name}.setter")
                self.emit(f"    def {field.name}(self, value: {hint}) -> None: ...")
            if field.default is not dataclasses.MISSING:
                init.append(f"{field.name}: {hint} = {self.default(field.default)}")
            elif field.default_factory is not dataclasses.MISSING:
                init.append(f"{field.name}: {hint} = ...")
            else:
                init.append(f"{field.name}: {hint}")
        # The engine builds records in __new__; __init__ is object's.
        self_type = self.need("typing", "Self")
        self.emit(f"    __match_args__ = {tuple(f.name for f in fields)!r}")
        self.emit(f"    def __new__({', '.join(['cls', *init])}) -> {self_type}: ...")
        if cls.__dataclass_params__.frozen:
            self.emit("    def __hash__(self) -> int: ...")
        field_names = {field.name for field in fields}
        if "__class_getitem__" in vars(cls):
            self.member("__class_getitem__", vars(cls)["__class_getitem__"], namespace)
        for attr, value in vars(cls).items():
            if attr in field_names or attr in RECORD_PROTOCOL or attr.startswith("__"):
                continue
            self.member(attr, value, namespace)

    def member_or_value(self, enumeration, namespace):
        """A member of ``enumeration`` or one of its values, as an annotation."""
        values = ", ".join(repr(member.value) for member in enumeration)
        literal = self.need("typing", "Literal")
        return f"{self.annotation(enumeration, namespace)} | {literal}[{values}]"

    def typed_dict(self, cls, name):
        """A TypedDict as declared: its keys with their types, optional ones NotRequired."""
        namespace = written_namespace(cls)
        self.emit(f"class {name}({self.need('typing', 'TypedDict')}):")
        hints = typing.get_type_hints(cls)
        for key in cls.__annotations__:
            hint = self.annotation(hints[key], namespace)
            if key in cls.__optional_keys__:
                hint = f"{self.need('typing', 'NotRequired')}[{hint}]"
            self.emit(f"    {key}: {hint}")

    def plain_class(self, cls, name):
        if typing.is_typeddict(cls):
            return self.typed_dict(cls, name)
        namespace = written_namespace(cls)
        bases = [base for base in cls.__bases__ if base is not object]
        # Generic[T] and Protocol[T] bases keep their parameters only in __orig_bases__.
        written = vars(cls).get("__orig_bases__", bases)
        shown = [
            self.annotation(base, namespace)
            for base in written
            if self.home_of(typing.get_origin(base) or base)
        ]
        if type(cls).__module__ == "nanobind" and not getattr(cls, "_is_protocol", False):
            # A compiled class (or one derived from it) has the binding library's metaclass,
            # which no stub can name.
            self.compiled.append(f"{self.name}.{name}")
        if any(
            getattr(cls, "__init_subclass__", None) is not None and "__init_subclass__" in vars(cls)
            for _ in [0]
        ):
            self.need("typing", "final")
            self.emit("@final")
        generated = set()
        if dataclasses.is_dataclass(cls):
            # Declared as a dataclass, the type checker makes __init__, __match_args__ and
            # the comparisons the way the runtime did.
            frozen = "(frozen=True)" if cls.__dataclass_params__.frozen else ""
            self.emit(f"@{self.need('dataclasses', 'dataclass')}{frozen}")
            generated = DATACLASS_MADE | {field.name for field in dataclasses.fields(cls)}
        self.emit(f"class {name}({', '.join(shown)}):" if shown else f"class {name}:")
        before = len(self.lines)
        if dataclasses.is_dataclass(cls):
            for field in dataclasses.fields(cls):
                hint = self.annotation(field.type, namespace)
                has_default = (
                    field.default is not dataclasses.MISSING
                    or field.default_factory is not dataclasses.MISSING
                )
                self.emit(f"    {field.name}: {hint}{' = ...' if has_default else ''}")
        # Attributes the class annotates without giving them a value.
        for attr in vars(cls).get("__annotations__", {}):
            if not attr.startswith("_") and attr not in vars(cls) and attr not in generated:
                self.emit(f"    {attr}: {self.class_attribute_type(cls, attr, None)}")
        for attr, value in vars(cls).items():
            if attr not in generated and self.public_member(attr, value):
                self.member(attr, value, namespace, cls)
        # Public methods a compiled base class gives.
        for base in bases:
            if self.home_of(base):
                continue
            for attr, value in vars(base).items():
                if not attr.startswith("_") and attr not in vars(cls) and callable(value):
                    self.emit(
                        "    " + self.native_signature(value, attr, method=True, inherited=True)
                    )
        if len(self.lines) == before:
            self.emit("    pass")

    @staticmethod
    def public_member(attr, value):
        """Public names, and the special methods the class itself defines (iteration, context
        management, comparison...), which type checkers need to see."""
        if not attr.startswith("_"):
            return True
        if not (attr.startswith("__") and attr.endswith("__")) or attr in CLASS_MACHINERY:
            return False
        function = getattr(value, "__func__", value)
        if is_python_function(function):
            # typing installs some of its own into Protocol classes.
            return function.__module__ != "typing"
        return callable(value) and hasattr(value, "__nb_signature__")

    def class_attribute_type(self, cls, attr, value):
        """The annotation a class (or its nearest base) gives an attribute, else its value's."""
        for klass in cls.__mro__:
            annotations = vars(klass).get("__annotations__", {})
            if attr in annotations:
                return self.annotation(annotations[attr], written_namespace(klass))
        return self.value_type(value)

    def member(self, attr, value, namespace, cls=None):
        if attr == "__class_getitem__" and getattr(value, "__func__", None) is types.GenericAlias:
            # Subscripting the class at run time gives an alias, as for the built-in classes.
            self.emit("    @classmethod")
            any_, alias = self.need("typing", "Any"), self.need("types", "GenericAlias")
            self.emit(f"    def __class_getitem__(cls, item: {any_}, /) -> {alias}: ...")
        elif isinstance(value, property):
            getter = value.fget
            result = None
            try:
                result = self.annotation(inspect.signature(getter).return_annotation, namespace)
            except (TypeError, ValueError):
                pass
            self.emit("    @property")
            self.emit(f"    def {attr}(self) -> {result or self.need('typing', 'Any')}: ...")
        elif isinstance(value, classmethod):
            self.emit("    @classmethod")
            self.emit(
                "    "
                + self.signature(value.__func__, attr, namespace, method=True, skip_first="cls")
            )
        elif isinstance(value, staticmethod):
            self.emit("    @staticmethod")
            self.emit("    " + self.signature(value.__func__, attr, namespace))
        elif binds_a_function(value):
            # A method that is a function bound to what the instance holds: its signature as
            # the method shows it, the annotations read where the function is written.
            namespace = vars(inspect.getmodule(inspect.unwrap(value)))
            self.emit("    " + self.signature(value, attr, namespace, method=True, skip_first=True))
        elif is_python_function(value):
            if getattr(value, "__isabstractmethod__", False):
                self.emit(f"    @{self.need('abc', 'abstractmethod')}")
            self.emit("    " + self.signature(value, attr, namespace, method=True, skip_first=True))
        elif callable(value) and not isinstance(value, type):
            self.emit("    " + self.native_signature(value, attr, method=True))
        elif cls is not None and not hasattr(type(value), "__get__"):
            self.emit(f"    {attr}: {self.class_attribute_type(cls, attr, value)}")

    def value(self, name, value, annotations):
        if name in annotations:
            self.emit(f"{name}: {self.annotation(annotations[name], vars(self.module))}")
        else:
            self.emit(f"{name}: {self.value_type(value)}")

    def value_type(self, value):
        """The annotation of a value with none given."""
        if isinstance(value, bool | int | float | str | bytes):
            return type(value).__name__
        if isinstance(value, tuple):
            kinds = sorted({self.ref(type(item)) for item in value})
            return f"tuple[{' | '.join(kinds)}, ...]" if kinds else "tuple[()]"
        if isinstance(value, dict | list | frozenset | set):
            return type(value).__name__
        if isinstance(value, type):
            return f"type[{self.ref(value)}]"
        return self.ref(type(value))

    # ---- the module ----------------------------------------------------------------------

    def lazy_names(self):
        """The names a lazy module ``__getattr__`` says it serves, or an empty set."""
        return getattr(vars(self.module).get("__getattr__"), "lazy_names", frozenset())

    def public_names(self):
        exported = getattr(self.module, "__all__", None)
        if exported is not None:
            return list(exported)
        if self.lazy_names():
            return sorted(self.lazy_names())
        tree = source_tree(self.module.__file__)
        names = []
        for node in tree.body:
            targets = []
            if isinstance(node, ast.ClassDef | ast.FunctionDef | ast.AsyncFunctionDef):
                targets = [node.name]
            elif isinstance(node, ast.Assign):
                targets = [t.id for t in node.targets if isinstance(t, ast.Name)]
            elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
                targets = [node.target.id]
            elif isinstance(node, ast.ImportFrom):
                # "from m import name as name" re-exports the name.
                targets = [alias.name for alias in node.names if alias.asname == alias.name]
            names.extend(t for t in targets if not t.startswith("_") and t not in names)
        return names

    def spelt(self, value):
        """An alias written out in full, even where the module names it."""
        self.expanding = id(value)  # named again inside itself: aliases may be recursive
        try:
            return self.annotation(value, vars(self.module))
        finally:
            self.expanding = None

    def own_definitions(self):
        """The module's type variables, then its aliases, under the names it gives them.

        Declared whether exported or not: annotations elsewhere name them.
        """
        own = [
            (name, value)
            for name, value in vars(self.module).items()
            if self.definitions.get(id(value)) == (self.name, name)
        ]
        if own:
            self.emit()
        for name, value in own:
            if is_type_variable(value):
                self.emit(self.type_variable(name, value))
        for name, value in own:
            if is_alias(value):
                self.emit(f"{name}: {self.need('typing', 'TypeAlias')} = {self.spelt(value)}")

    def build(self):
        annotations = getattr(self.module, "__annotations__", {})
        self.own_definitions()
        names = self.public_names()
        # What this module writes for a public path to publish is declared here, listed or not.
        names += [n for (m, n) in self.written_in.values() if m == self.name and n not in names]
        for name in names:
            try:
                value = getattr(self.module, name)
            except (AttributeError, ImportError):
                # A lazy name whose module cannot be imported yet.
                self.emit()
                self.emit(f"{name}: {self.need('typing', 'Any')}")
                continue
            self.declare(name, value, annotations)
        lazy = self.lazy_names()
        if "__getattr__" in vars(self.module) and not (lazy and lazy <= set(self.public_names())):
            # Names served lazily and all declared above need no catch-all.
            any_ = self.need("typing", "Any")
            self.emit()
            self.emit(f"def __getattr__(name: str) -> {any_}: ...")
        if hasattr(self.module, "__all__"):
            names = ", ".join(repr(name) for name in self.module.__all__)
            self.lines.insert(0, f"__all__ = [{names}]")
        return self.text()

    def declare(self, name, value, annotations):
        namespace = vars(self.module)
        if type(value).__name__ == "PublicFunction":
            # A public path of a function defined elsewhere is declared as that function.
            value = value.__wrapped__
        if isinstance(value, types.ModuleType):
            # A submodule that the module exports by name is re-exported as one.
            parent, _, child = value.__name__.rpartition(".")
            exported = getattr(self.module, "__all__", None) or self.lazy_names()
            if name in exported and parent.startswith("pavix"):
                self.submodules.append(f"from {parent} import {child} as {name}")
            return
        if is_alias(value) or is_type_variable(value):
            home = self.definitions.get(id(value))
            if home == (self.name, name):
                return  # declared with the module's other definitions
            if home is not None:
                self.need(home[0], home[1], name)
                return
        origin = self.source_imports.get(name)
        # A class that names this module as its home is declared here, wherever the source
        # imports it from.
        if origin and origin[0] in self.stubbed and self.home_of(value) != (self.name, name):
            self.need(origin[0], origin[1], name)
            return
        if isinstance(value, type) or is_python_function(value) or inspect.isbuiltin(value):
            home = self.home_of(value)
            if home and home != (self.name, name):
                earlier = self.imports.get(home[0], {}).get(home[1])
                if earlier is not None and earlier != name and hasattr(self.module, earlier):
                    # A second public name of an object imported under its first one.
                    self.emit(f"{name} = {earlier}")
                    return
                self.need(home[0], home[1], name)
                self.imports[home[0]][home[1]] = name
                return
        self.emit()
        self.current_class = name if isinstance(value, type) else None
        if isinstance(value, type) and issubclass(value, enum.Enum):
            self.enum_class(value, name)
        elif is_record(value):
            self.record_class(value, name)
        elif isinstance(value, type):
            self.plain_class(value, name)
        elif is_python_function(value):
            # A function re-exported under its public home reads its annotations where written.
            written = getattr(inspect.unwrap(value), "__globals__", {})
            if origin and origin[0] == written.get("__name__"):
                namespace = written
            self.emit(self.signature(value, name, namespace))
        elif is_alias(value):  # an alias no module defines by assignment: spelt out
            self.emit(f"{name}: {self.need('typing', 'TypeAlias')} = {self.spelt(value)}")
        elif callable(value) and name not in annotations:
            self.emit(self.native_signature(value, name))
        else:
            self.value(name, value, annotations)

    def text(self):
        head = [header(stub_path(self.name))]
        declared = [
            self.type_variable(name, value) for name, value in self.local_type_variables.values()
        ]
        for module in sorted(self.imports):
            if module == self.name:
                continue
            names = self.imports[module]
            parts = []
            for original in sorted(names):
                alias = names[original]
                reexport = (
                    module.startswith("pavix")
                    and hasattr(self.module, alias)
                    and (alias in getattr(self.module, "__all__", [alias]))
                )
                parts.append(
                    f"{original} as {alias}" if alias != original or reexport else original
                )
            head.append(f"from {module} import {', '.join(parts)}")
        head.extend(self.submodules)
        return "\n".join(head + [""] + declared + self.lines) + "\n"


def formatted(text, path):
    ruff = str(Path(sys.executable).with_name("ruff"))
    for command in (["check", "--fix", "--select", "I", "--quiet"], ["format", "--quiet"]):
        text = subprocess.run(
            [ruff, *command, "--stdin-filename", str(path), "-"],
            input=text,
            capture_output=True,
            text=True,
            check=True,
            cwd=REPO,
        ).stdout
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--module", action="append", help="write or check this stub only")
    options = parser.parse_args()
    use_source_tree()
    names = module_names()
    modules = {name: importlib.import_module(name) for name in names}
    for module in modules.values():
        if not Path(module.__file__).resolve().is_relative_to(SOURCE):
            sys.exit(f"generate_stubs.py: {module.__name__} is not read from {SOURCE}")
    for module in modules.values():
        add_type_checking_names(module)
    definitions = module_definitions(modules)
    written_at = written_homes(modules)
    stale = []
    compiled = []
    chosen = set(options.module or names)
    for name, module in modules.items():
        if name not in chosen:
            continue
        path = stub_path(name)
        if module.__name__ != name:
            # A module served under another name as well: its stub points at the module.
            home = module.__name__
            text = formatted(
                f"{header(path)}\nfrom {home} import *  # noqa: F403\n"
                f"from {home} import __all__ as __all__\n",
                path,
            )
        else:
            stub = Stub(module, set(names), definitions, written_at)
            text = formatted(stub.build(), path)
            compiled.extend(stub.compiled)
        current = path.read_text() if path.exists() else None
        if text != current:
            stale.append(path.relative_to(REPO))
            if not options.check:
                path.write_text(text)
    if options.module:
        # A partial run knows the compiled functions of its stubs only.
        return _report(options, stale)
    marker = PACKAGE / "py.typed"
    if not marker.exists():
        stale.append(marker.relative_to(REPO))
        if not options.check:
            marker.write_text("")
    COMPILED_ALLOWLIST.parent.mkdir(parents=True, exist_ok=True)
    COMPILED_ALLOWLIST.write_text(
        "# Written by scripts/generate_stubs.py. The compiled extension modules have no stubs\n"
        "# (the public modules re-export what users need from them); stubtest cannot read the\n"
        "# signatures of compiled functions, which the stubs name anyway, nor compare the\n"
        "# binding library's metaclass of compiled classes.\n"
        + "".join(f"{re.escape(entry)}\n" for entry in extension_modules() + compiled)
    )
    return _report(options, stale)


def _report(options, stale):
    if options.check and stale:
        listed = "\n  ".join(str(path) for path in stale)
        sys.exit(f"stubs out of date (run python scripts/generate_stubs.py):\n  {listed}")
    if not options.check:
        print(f"generate_stubs.py: {len(stale)} stub(s) written")


if __name__ == "__main__":
    main()
