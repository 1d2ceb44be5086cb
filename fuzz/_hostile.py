"""Hostile values shared by the drivers: subclasses whose hooks run code at awkward moments.

A hook calls ``hooks.fire()``, which runs whatever action the current example installed
(clear a list the native side is reading, restore a frozen record's state, ...), so a value
can strike at the moment the native code consults it.
"""

from decimal import Decimal

from hypothesis import strategies as st


class Hooks:
    def __init__(self):
        self.actions = []

    def fire(self):
        actions, self.actions = self.actions, []
        for action in actions:
            try:
                action()
            except Exception:
                pass


hooks = Hooks()


class HookStr(str):
    """A str whose hash, equality and str() run the installed action."""

    def __hash__(self):
        hooks.fire()
        return str.__hash__(self)

    def __eq__(self, other):
        hooks.fire()
        return str.__eq__(self, other)

    def __str__(self):
        hooks.fire()
        return str.__str__(self)


class HookDecimal(Decimal):
    def __str__(self):
        hooks.fire()
        return Decimal.__str__(self)

    def __hash__(self):
        hooks.fire()
        return Decimal.__hash__(self)


class HookInt(int):
    def __index__(self):
        hooks.fire()
        return int(self)

    def __hash__(self):
        hooks.fire()
        return int.__hash__(self)


class HookList(list):
    def __iter__(self):
        hooks.fire()
        return list.__iter__(self)

    def __len__(self):
        hooks.fire()
        return list.__len__(self)


class HookDict(dict):
    def __getitem__(self, key):
        hooks.fire()
        return dict.__getitem__(self, key)

    def get(self, key, default=None):
        hooks.fire()
        return dict.get(self, key, default)


def _odd_name_class(qualname):
    # The interpreter lets a metaclass answer anything for a class's __qualname__ and
    # __name__; type-error messages must cope.
    def answer(cls, name):
        if name in ("__qualname__", "__name__"):
            return qualname
        return type.__getattribute__(cls, name)

    meta = type("OddMeta", (type,), {"__getattribute__": answer})
    return meta("Odd", (), {})()


class RaisingEq:
    def __eq__(self, other):
        raise RuntimeError("eq refused")

    __hash__ = object.__hash__

    def __repr__(self):
        raise RuntimeError("repr refused")


texts = st.one_of(
    st.text(st.characters(codec=None, exclude_categories=()), max_size=40),
    st.sampled_from(["", "x", "\x00", "\ud800", "a" * 300, "%s", "{0}", "<b>", "&amp;"]),
)


def hostile_scalars():
    return st.one_of(
        st.none(),
        st.booleans(),
        st.integers(),
        st.integers(min_value=-(2**70), max_value=2**70),
        st.floats(allow_nan=True, allow_infinity=True),
        texts,
        st.binary(max_size=20),
        texts.map(HookStr),
        st.integers(min_value=-5, max_value=5).map(HookInt),
        st.decimals(allow_nan=True, allow_infinity=True, places=None).map(Decimal),
        st.integers(min_value=-5, max_value=5).map(HookDecimal),
        st.sampled_from([1, "x", b"y", None, [], ("t",), bytearray(b"z")]).map(_odd_name_class),
        st.builds(RaisingEq),
        st.sampled_from([object(), type, int, Ellipsis, NotImplemented]),
    )


def hostile_values(leaves=None):
    leaves = leaves if leaves is not None else hostile_scalars()
    return st.recursive(
        leaves,
        lambda inner: st.one_of(
            st.lists(inner, max_size=4),
            st.lists(inner, max_size=4).map(tuple),
            st.lists(inner, max_size=4).map(HookList),
            st.dictionaries(st.one_of(texts, texts.map(HookStr)), inner, max_size=4),
            st.dictionaries(texts, inner, max_size=4).map(HookDict),
        ),
        max_leaves=12,
    )
