"""A module's lazy face: the names it serves from other modules, each imported at its first use.

``lazy_face(globals(), homes)`` makes the module's ``__getattr__`` and ``__dir__`` from
``homes``, a table of each served name and where it lives: "module:attribute", or "module" for
a module served as itself. A name looked up is kept in the module's globals, so the lookup
happens once and the value is the defining module's object itself; a name the table lacks is
the house's missing-attribute error (a package's submodule not imported yet: the name alone).
``__getattr__.lazy_names`` holds the served names, which the stubs and the public surface read.
"""

from pavix import _importing


def lazy_face(namespace, homes, listed=None):
    """The ``__getattr__`` and ``__dir__`` of the module whose globals are ``namespace``;
    ``__dir__`` gives ``listed`` where the module names its listing, else its globals and
    the served names."""
    module_name = namespace["__name__"]

    def __getattr__(name):
        where = homes.get(name)
        if where is None:
            if _is_submodule(namespace, name):
                # The import system asks for it at each ``from package import submodule``
                # and drops the error: answered with the name alone, without the table.
                raise AttributeError(name)
            # The table of messages loads only when a name is missing.
            from pavix._reporting.table import missing_attribute

            raise missing_attribute(module_name, name)
        module, _, attribute = where.partition(":")
        value = _importing.import_module(module)
        if attribute:
            value = getattr(value, attribute)
        namespace[name] = value  # kept, so the lookup happens once
        return value

    __getattr__.lazy_names = frozenset(homes)

    def __dir__():
        if listed is not None:
            return list(listed)
        return sorted({*namespace, *homes})

    return __getattr__, __dir__


def _is_submodule(namespace, name):
    """Whether ``name`` is a submodule of the package whose globals are ``namespace``, not
    imported yet (a dunder name never is)."""
    if "__path__" not in namespace or (name.startswith("__") and name.endswith("__")):
        return False
    # Loaded by the first miss: a module served by its table needs no finder.
    from importlib.machinery import PathFinder

    return (
        PathFinder.find_spec(f"{namespace['__name__']}.{name}", namespace["__path__"]) is not None
    )
