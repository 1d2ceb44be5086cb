"""The public names of a function that lives in another module of the package.

A public path names its function by assignment, next to the function that imports it::

    def _load_po():
        from pavix._formats.po.importing import import_po

        return import_po


    po = PublicFunction("pavix.parse.po", _load_po)

so reading the module (and any tool that follows imports) shows where each call goes. The
import runs at the first call: importing a public module loads no reader, writer or extension.
(The modules imported so are those of the format packages and of ``pavix.importers``, whose
packages import none of their submodules at their top, so a first call on two threads at once
cannot hold the lock of a module whose package the other is loading.) A call goes through
``pavix.pavixcore.api.call_as`` with the path ("parse.po"), which the function's checker names
a refused argument by: each of the names one function has says which one the caller used.
Everything else a caller or a tool asks of the name (its signature, documentation, the marks
of a coroutine function) is the function's own.
"""

__all__ = ["PublicFunction"]

# What the name keeps of its own; any other attribute is the function's.
_OWN = frozenset({"_called_as", "_load", "_call_as"})


class PublicFunction:
    """The function ``load()`` returns, under the public path ``path``. The name is an
    attribute of its module, or of a class in it where ``qualname`` ("write.po") says so."""

    def __init__(self, path: str, load, qualname: str | None = None) -> None:
        qualname = qualname or path.rpartition(".")[2]
        self.__module__ = path.removesuffix("." + qualname)
        self.__qualname__ = qualname
        self.__name__ = qualname.rpartition(".")[2]
        self._called_as = path.removeprefix("pavix.")
        self._load = load
        self._call_as = None

    @classmethod
    def of(cls, path: str, function, qualname: str | None = None) -> "PublicFunction":
        """The name ``path`` of a function already at hand (one the caller's module imported)."""
        return cls(path, lambda: function, qualname)

    def __call__(self, /, *args, **kwargs):
        # Found again at every call, not kept: the name goes where its module's attribute
        # goes now, so a stand-in put there for a while is not kept once it is taken away.
        return (self._call_as or self._native_call_as())(
            self._called_as, self._load(), *args, **kwargs
        )

    def _native_call_as(self):
        # Lazy: importing a public module loads no extension; the first call does.
        from pavix.pavixcore.api import call_as

        self._call_as = call_as
        return call_as

    @property
    def __wrapped__(self):
        return self._load()

    @property
    def __doc__(self):
        return self.__wrapped__.__doc__

    def __getattr__(self, name):
        # Asked only for what the name lacks: the function's signature, code and marks.
        if name in _OWN:
            raise AttributeError(name)
        return getattr(self.__wrapped__, name)

    def __get__(self, instance, owner=None):
        # Read from a class, the name stays what it is, as a static function would; being a
        # descriptor also makes help() and pydoc document it as the function it names.
        return self

    def __reduce__(self):
        # Pickled as the public path it is bound to, as a function is.
        return self.__qualname__

    def __repr__(self) -> str:
        return f"<function {self.__module__}.{self.__qualname__}>"
