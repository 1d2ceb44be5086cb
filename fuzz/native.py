"""Fuzzes every function and class of the two native extensions with hostile arguments.

    python fuzz/native.py --minutes N
    python fuzz/native.py --list

The private callables of ``pavix.pavixcore`` (with all its submodules) and
``pavix._nativeformat`` are found by walking both extensions, so one added later is driven
without a change here (``--list`` prints them). Each gets a property of its own: it is
called with a random number of positional and keyword arguments (its own parameter names,
and odd ones), drawn from hostile values (``_hostile``) and from objects the package really
hands it: paths of small catalogues, TMX, XLIFF, interchange and JSON files (as str, bytes
and ``Path``), documents and units read from them, fresh readers, projection options, item
lists and iterators, progress-bar and event doubles. A class is built the same way and then
has its methods called, each with hostile arguments, a few times in a row. A result that is
an iterator is advanced a few steps and closed.

Only SystemError and failed invariants count as findings; any other exception is a refused
call. Output goes into a scratch folder that is the working directory: texts that would name
an absolute path are made relative, and a descriptor argument never names the standard
streams. A call that hangs for ``_HANG_SECONDS`` ends the process with a traceback (a
finding of its own).
"""

import faulthandler
import inspect
import io
import itertools
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import types

import pavix._nativeformat as nativeformat
import pavix.pavixcore as pavixcore
from _driver import run
from _hostile import hooks, hostile_values
from hypothesis import strategies as st

_HANG_SECONDS = 120
_MAX_METHOD_CALLS = 4
_ITERATION_STEPS = 5

PO = """\
msgid ""
msgstr ""
"Language: de\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"

#. note
#: a.c:1
#, c-format
msgctxt "menu"
msgid "Open %s"
msgstr "Öffnen %s"

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Datei"
msgstr[1] "%d Dateien"

#~ msgid "old"
#~ msgstr "alt"
"""

TMX = """\
<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header srclang="en" datatype="plaintext" segtype="sentence"
 adminlang="en" creationtool="t" creationtoolversion="1" o-tmf="t"/>
<body><tu tuid="1"><prop type="x-note">n</prop>
<tuv xml:lang="en"><seg>Hello <bpt i="1">&lt;b&gt;</bpt>world<ept i="1">&lt;/b&gt;</ept>
 <ph x="2">%s</ph></seg></tuv>
<tuv xml:lang="de"><seg>Hallo Welt</seg></tuv></tu>
<tu><tuv xml:lang="en"><seg>Two</seg></tuv><tuv xml:lang="fr"><seg>Deux</seg></tuv></tu>
</body></tmx>
"""

XLIFF_1 = """\
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<file original="a.po" source-language="en" target-language="de" datatype="po"><body>
<group restype="x-gettext-plurals">
<trans-unit id="p[0]"><source>%d file</source><target>%d Datei</target></trans-unit>
<trans-unit id="p[1]"><source>%d files</source><target state="translated">%d Dateien</target>
</trans-unit></group>
<trans-unit id="u1" approved="yes"><source>Say <g id="1">hi</g><x id="2"/></source>
<target>Sag <g id="1">hallo</g><x id="2"/></target><note>n</note></trans-unit>
</body></file></xliff>
"""

XLIFF_2 = """\
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="2.0" xmlns="urn:oasis:names:tc:xliff:document:2.0" srcLang="en" trgLang="de">
<file id="f1"><unit id="u1"><segment state="translated"><source>A <pc id="1">b</pc>
<ph id="2"/></source><target>A <pc id="1">B</pc><ph id="2"/></target></segment></unit>
</file></xliff>
"""

JSON_I18N = '{"a": "Hello {name}", "b": {"c": "Nested", "d": ["x", 1]}, "e": null}'

PAVIX_HEADER = dict(
    source_locale="en",
    target_locale="de",
    target_locales=["de"],
    format_version="0.1",
    export_origin="",
    export_timestamp="",
    source_language=None,
    target_language=None,
    target_languages=[],
    extensions={"k": "v"},
)

CSV = 'id,source,target\nu1,Hello,Hallo\nu2,"A, b","C""d"\n'


def _fixtures(folder):
    """Writes the sample files; returns {name: path}. Called again when a call changed one."""
    paths = {}
    texts = {
        "po": ("c.po", PO),
        "tmx": ("m.tmx", TMX),
        "xliff1": ("x1.xlf", XLIFF_1),
        "xliff2": ("x2.xlf", XLIFF_2),
        "json": ("t.json", JSON_I18N),
        "csv": ("t.csv", CSV),
        "empty": ("empty.po", ""),
        "junk": ("junk.bin", "\x00\xff<?xml\n@pavix 1\n{"),
    }
    for key, (name, text) in texts.items():
        path = folder / name
        path.write_text(text, encoding="utf-8")
        paths[key] = path
    paths["pavix"] = folder / "d.pavix"
    try:
        writer = nativeformat.PavixWriter(str(paths["pavix"]), **PAVIX_HEADER)
        for unit_id, data in nativeformat.materialize_po(str(paths["po"])).data.items():
            writer.write(unit_id, data)
        writer.close()
    except Exception:
        paths["pavix"].write_text('@pavix 1\ndocument {\n  source_locale = "en"\n}\n')
    (folder / "sub").mkdir(exist_ok=True)
    paths["folder"] = folder / "sub"
    paths["missing"] = folder / "missing.po"
    return paths


class _Bar:
    """A progress bar double with the methods the importers call."""

    def __init__(self):
        self.n = 0
        self.total = None

    def update(self, count=1):
        self.n += count

    def refresh(self):
        pass

    def close(self):
        pass

    def set_description(self, *args, **kwargs):
        pass


def _call_quietly(make):
    try:
        return make()
    except Exception:
        return None


def _real_objects(paths):
    """Objects of the package's own making, for arguments that want them."""
    from pavix.data.structure import Data, TextPart
    from pavix.types.content import TagSyntax, UnsupportedTagPolicy

    objects = [
        TagSyntax.TMX_14,
        UnsupportedTagPolicy.KEEP
        if hasattr(UnsupportedTagPolicy, "KEEP")
        else list(UnsupportedTagPolicy)[0],
        Data("Hello %s", "Hallo %s"),
    ]
    objects += list(TagSyntax)
    objects.append(TextPart("x"))
    for key in ("po", "tmx", "xliff1", "xliff2", "pavix"):
        path = paths[key]
        objects += [str(path), os.fsencode(path), path]
    objects += [
        str(paths["json"]),
        str(paths["csv"]),
        str(paths["folder"]),
        str(paths["missing"]),
        str(paths["empty"]),
        str(paths["junk"]),
    ]
    objects += [
        "po",
        "pot",
        "tmx",
        "xliff",
        "xliff2",
        "pavix",
        "full",
        "text",
        "text_status",
        "auto",
        "en",
        "de",
        "de_DE",
        "fr",
    ]
    objects += [
        TMX.encode(),
        XLIFF_1.encode(),
        XLIFF_2.encode(),
        b"<seg>a<ph x='1'/></seg>",
        b"<source>a<x id='1'/></source>",
    ]
    documents = [
        _call_quietly(lambda: nativeformat.materialize_po(str(paths["po"]))),
        _call_quietly(lambda: nativeformat.materialize_interchange(str(paths["tmx"]), "tmx")),
        _call_quietly(lambda: nativeformat.materialize_interchange(str(paths["xliff1"]), "xliff")),
    ]
    for document in filter(None, documents):
        objects.append(document)
        objects.append(list(document.data.items()))
        objects.append(document.data)
        objects += list(document.data.values())[:3]
    options = _call_quietly(_projection_options)
    if options is not None:
        objects.append(options)
    return objects


def _projection_options():
    from pavix.parsers.projection import ProjectionOptions
    from pavix.types.content import TagSyntax, UnsupportedTagPolicy

    return ProjectionOptions(
        True, TagSyntax.TMX_14, list(UnsupportedTagPolicy)[0], True, True, None
    )


def _fresh_objects(paths):
    """Strategies for stateful objects made new for each example."""
    po, tmx, xliff = str(paths["po"]), str(paths["tmx"]), str(paths["xliff1"])
    makers = [
        lambda: nativeformat.PoReader(po),
        lambda: nativeformat.Reader(tmx, "tmx"),
        lambda: nativeformat.Reader(xliff, "xliff"),
        lambda: nativeformat.PavixReader(str(paths["pavix"])),
        _Bar,
        threading.Event,
        lambda: iter(list(nativeformat.materialize_po(po).data.items())),
        lambda: io.StringIO(JSON_I18N),
        io.BytesIO,
        lambda: open(paths["json"], encoding="utf-8"),
    ]
    # A maker that fails (a fixture a call has just broken) gives None.
    return [st.builds(lambda make=make: _call_quietly(make)) for make in makers]


def _fill_deferred_submodules():
    """Binds the names of the core extension's deferred submodules: they are empty until the
    first lookup of a name one of them lacks, which binds them all (``register_listed`` in
    ``pavix/py/binding_registry.hpp``), and a walk of ``vars()`` alone would find them so."""
    for value in list(vars(pavixcore).values()):
        if isinstance(value, types.ModuleType) and "__getattr__" in vars(value):
            hasattr(value, "_a_name_no_binding_binds")
            return


def _callables():
    """Every callable of both extensions: (dotted name, object), in a stable order."""
    _fill_deferred_submodules()
    found = {}
    seen = set()

    def walk(module, prefix):
        for name in sorted(vars(module)):
            if name.startswith("__"):
                continue
            value = getattr(module, name)
            if isinstance(value, types.ModuleType):
                if id(value) in seen or not value.__name__.startswith(
                    ("pavix.pavixcore", "pavix._nativeformat")
                ):
                    continue
                seen.add(id(value))
                walk(value, f"{prefix}{name}.")
            elif callable(value):
                found[f"{prefix}{name}"] = value

    walk(pavixcore, "pavixcore.")
    walk(nativeformat, "_nativeformat.")
    return found


def _parameter_names(function):
    try:
        return [
            parameter.name
            for parameter in inspect.signature(function).parameters.values()
            if parameter.kind not in (parameter.VAR_POSITIONAL, parameter.VAR_KEYWORD)
            and parameter.name != "self"
        ]
    except (TypeError, ValueError):
        return []


def _methods(cls):
    """The public and private methods of a class, without the interpreter's own slots."""
    names = []
    for name in sorted(vars(cls)):
        if name.startswith("__") and name not in (
            "__next__",
            "__iter__",
            "__enter__",
            "__exit__",
            "__setstate__",
            "__call__",
        ):
            continue
        if callable(getattr(cls, name, None)):
            names.append(name)
    return names


class _Harness:
    def __init__(self, folder):
        self.folder = folder
        self.paths = _fixtures(folder)
        self.scratch = os.open(folder / "descriptor.out", os.O_RDWR | os.O_CREAT, 0o644)
        real = _real_objects(self.paths)
        self.values = st.one_of(
            st.sampled_from(real),
            st.one_of(_fresh_objects(self.paths)),
            hostile_values(),
        )

    def arguments(self, names):
        positional = st.lists(self.values, max_size=len(names) + 1)
        keywords = st.dictionaries(
            st.one_of(st.sampled_from(names or ["x"]), st.sampled_from(["bogus", ""])),
            self.values,
            max_size=2,
        )
        return st.tuples(positional, keywords)

    def safe(self, value, name=None):
        """Keeps a value from naming files outside the scratch folder or a standard stream."""
        if isinstance(value, str) and value.startswith(("/", "~")):
            if not value.startswith(str(self.folder)):
                return "." + value
        if isinstance(value, bytes) and value.startswith((b"/", b"~")):
            if not value.startswith(os.fsencode(self.folder)):
                return b"." + value
        if name == "descriptor" and isinstance(value, int) and not isinstance(value, bool):
            if -1 <= value <= 2 or value == self.scratch:
                return self.scratch
        if isinstance(value, (list, tuple)) and type(value) in (list, tuple):
            return type(value)(self.safe(item) for item in value)
        return value

    def call(self, function, names, drawn):
        positional, keywords = drawn
        args = [
            self.safe(value, names[i] if i < len(names) else None)
            for i, value in enumerate(positional)
        ]
        kwargs = {key: self.safe(value, key) for key, value in keywords.items()}
        try:
            result = function(*args, **kwargs)
        except (SystemError, AssertionError):
            raise
        except Exception:
            return None
        self.exhaust(result)
        return result

    def exhaust(self, result):
        if isinstance(result, (str, bytes, int, float, list, tuple, dict, type(None))):
            return
        if hasattr(type(result), "__next__"):
            for _ in range(_ITERATION_STEPS):
                try:
                    next(result)
                except (SystemError, AssertionError):
                    raise
                except Exception:
                    break
        close = getattr(result, "close", None)
        if callable(close):
            try:
                close()
            except (SystemError, AssertionError):
                raise
            except Exception:
                pass

    def restore(self):
        hooks.actions.clear()
        self.paths = _fixtures(self.folder)


def _function_property(harness, function):
    names = _parameter_names(function)

    def body(drawn):
        harness.call(function, names, drawn)

    return (harness.arguments(names),), body


def _class_property(harness, cls):
    names = _parameter_names(cls)
    methods = _methods(cls)
    method_calls = st.lists(
        st.tuples(st.sampled_from(methods or ["__repr__"]), harness.arguments(["batch_size"])),
        max_size=_MAX_METHOD_CALLS,
    )

    def body(drawn, calls):
        instance = harness.call(cls, names, drawn)
        if instance is None:
            # A blank object the constructor never saw: its methods must refuse it.
            try:
                instance = cls.__new__(cls)
            except Exception:
                return
        for method_name, method_drawn in calls:
            method = getattr(instance, method_name, None)
            if callable(method):
                harness.call(method, _parameter_names(method), method_drawn)

    return (harness.arguments(names), method_calls), body


def main():
    found = _callables()
    if "--list" in sys.argv:
        for name, value in found.items():
            print(name, "(class)" if isinstance(value, type) else "")
        return 0
    # Nothing a call does may read the terminal or write into the driver's report.
    stdin = os.open(os.devnull, os.O_RDONLY)
    os.dup2(stdin, 0)
    folder = pathlib.Path(tempfile.mkdtemp(prefix="pavix-fuzz-native-"))
    os.chdir(folder)
    harness = _Harness(folder)
    properties = {}
    for name, value in found.items():
        if isinstance(value, type):
            properties[name] = _class_property(harness, value)
        else:
            properties[name] = _function_property(harness, value)
    counter = itertools.count()

    def between_examples():
        # Rewrites the fixtures every few examples (a call may have replaced one) and arms
        # the hang watchdog for the next example.
        if next(counter) % 16 == 0:
            harness.restore()
        else:
            hooks.actions.clear()
        faulthandler.dump_traceback_later(_HANG_SECONDS, exit=True)

    try:
        return run(properties, description=__doc__, between_examples=between_examples)
    finally:
        faulthandler.cancel_dump_traceback_later()
        os.chdir("/")
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
