"""Fuzzes the record classes: construction with hostile values, state restoration, pickles.

    python fuzz/records.py --minutes N

Every record class of the public modules is driven: built with hostile positional and
keyword values, restored through ``__setstate__`` with odd states (also after
construction), unpickled from generated and mutated pickles that name only pavix classes,
linked into cycles and long chains, then copied, pickled, compared, hashed and printed.
"""

import copy
import dataclasses
import importlib
import io
import pickle
import sys

from _driver import run
from _hostile import hooks, hostile_values, texts
from hypothesis import strategies as st

_MODULES = (
    "pavix.data.structure",
    "pavix.data.tag_types",
    "pavix.types.content",
    "pavix.types.match",
    "pavix.messages.message_format",
    "pavix.messages.plural_rules",
    "pavix.messages.gettext_plural",
    "pavix.placeholders",
)


def _record_classes():
    found = []
    for name in _MODULES:
        module = importlib.import_module(name)
        for value in vars(module).values():
            if (
                isinstance(value, type)
                and dataclasses.is_dataclass(value)
                and value.__module__ == name
                and value not in found
            ):
                found.append(value)
    return found


RECORDS = _record_classes()
FIELDS = {cls: [f.name for f in dataclasses.fields(cls)] for cls in RECORDS}
ALLOWED_GLOBALS = {(cls.__module__, cls.__qualname__) for cls in RECORDS}


def _enum_members():
    members = []
    for name in _MODULES:
        for value in vars(importlib.import_module(name)).values():
            if isinstance(value, type) and issubclass(value, str) and hasattr(value, "__members__"):
                members.extend(value)
    return members


ENUM_MEMBERS = _enum_members()


def _fresh_record(cls):
    return cls.__new__(cls)


# Leaves include enum members and blank records, so fields that want a class get one now
# and then, and odd values the rest of the time.
leaves = st.one_of(
    hostile_values(),
    st.sampled_from(ENUM_MEMBERS),
    st.sampled_from(RECORDS).map(_fresh_record),
)
values = hostile_values(leaves)
records = st.sampled_from(RECORDS)


def exercise(obj):
    """Every generic operation of a record; a crash or a SystemError is the finding."""
    for op in (repr, str, hash, lambda o: o == o, copy.copy, copy.deepcopy):
        try:
            op(obj)
        except RecursionError:
            pass
        except (SystemError, AssertionError):
            raise
        except Exception:
            pass
    for name in FIELDS.get(type(obj), ()):
        try:
            getattr(obj, name)
        except AttributeError:
            pass
    for protocol in (2, pickle.HIGHEST_PROTOCOL):
        try:
            data = pickle.dumps(obj, protocol)
        except (SystemError, AssertionError):
            raise
        except Exception:
            continue
        again = _restricted_loads(data)
        try:
            equal = again == obj
        except RecursionError:
            continue
        except (SystemError, AssertionError):
            raise
        except Exception:
            continue
        if not equal and _plain(obj):
            raise AssertionError(f"pickle round trip changed {obj!r}")


def _plain(obj):
    # Equality survives a round trip only when every value compares equal to its copy.
    try:
        return obj == copy.deepcopy(obj)
    except Exception:
        return False


# The pure-Python unpickler: the compiled one sizes its memo from the largest index a pickle
# names, so a mutated index would exhaust memory in the interpreter, not in pavix.
class _PavixOnlyUnpickler(pickle._Unpickler):
    def find_class(self, module, name):
        if (module, name) in ALLOWED_GLOBALS or (module, name) == ("decimal", "Decimal"):
            return super().find_class(module, name)
        if module.startswith("pavix.") and not name.startswith("__"):
            value = getattr(importlib.import_module(module), name, None)
            if isinstance(value, type):
                return value
        raise pickle.UnpicklingError(f"{module}.{name} refused")


def _restricted_loads(data):
    return _PavixOnlyUnpickler(io.BytesIO(data)).load()


# ---- properties -------------------------------------------------------------------------


def construct(cls, positional, keywords, setter_values):
    hooks.actions = []
    try:
        obj = cls(*positional, **keywords)
    except (SystemError, AssertionError):
        raise
    except Exception:
        return
    fields = FIELDS[cls]
    for index, value in enumerate(setter_values):
        if fields:
            try:
                setattr(obj, fields[index % len(fields)], value)
            except (SystemError, AssertionError):
                raise
            except Exception:
                pass
    exercise(obj)


def restore(cls, state, constructed_first, strike):
    hooks.actions = []
    target = _fresh_record(cls)
    if constructed_first:
        # State restoration after construction, also of frozen records.
        try:
            target = cls(*[None] * len(FIELDS[cls]))
        except Exception:
            target = _fresh_record(cls)
    if strike:
        hooks.actions.append(lambda: target.__setstate__({}))
        hooks.actions.append(lambda: state.clear() if isinstance(state, dict) else None)
    try:
        target.__setstate__(state)
    except (SystemError, AssertionError):
        raise
    except Exception:
        pass
    exercise(target)


def states_for(cls):
    names = FIELDS[cls]
    keys = st.one_of(st.sampled_from(names), texts) if names else texts
    return st.one_of(st.dictionaries(keys, values, max_size=len(names) + 2), values)


def link_cycle(classes, states, closing_field):
    """Records whose states point at each other: a cycle made through state restoration."""
    hooks.actions = []
    chain = [_fresh_record(cls) for cls in classes]
    for obj, state in zip(chain, states, strict=False):
        try:
            obj.__setstate__(state)
        except Exception:
            pass
    for index, obj in enumerate(chain):
        names = FIELDS[type(obj)]
        if not names:
            continue
        following = chain[(index + 1) % len(chain)]
        name = names[closing_field % len(names)]
        for wrapped in (following, (following,), [following], {"k": following}):
            try:
                obj.__setstate__({name: wrapped})
                break
            except Exception:
                continue
    for obj in chain:
        exercise(obj)


def long_chain(cls, depth, wrap_in):
    """A chain of nested records as deep as a hostile pickle can make one."""
    names = FIELDS[cls]
    if not names:
        return
    name = names[depth % len(names)]
    node = _fresh_record(cls)
    for _ in range(depth):
        outer = _fresh_record(cls)
        value = {"tuple": (node,), "list": [node], "bare": node}[wrap_in]
        try:
            outer.__setstate__({name: value})
        except Exception:
            return
        node = outer
    exercise(node)


# ---- pickles ----------------------------------------------------------------------------


def _global(cls):
    return b"c" + cls.__module__.encode() + b"\n" + cls.__qualname__.encode() + b"\n"


@st.composite
def pickle_programs(draw):
    """A protocol-2 pickle of nested records, with memo references that can make cycles."""
    out = bytearray(b"\x80\x02")
    memo = [0]

    def emit_value(depth):
        kind = draw(st.integers(0, 6 if depth < 4 else 3))
        if kind == 0:
            out.extend(b"N")
        elif kind == 1:
            text = draw(texts).encode("utf-8", "surrogatepass")
            out.extend(b"X" + len(text).to_bytes(4, "little") + text)
        elif kind == 2:
            out.extend(
                b"J" + draw(st.integers(-(2**31), 2**31 - 1)).to_bytes(4, "little", signed=True)
            )
        elif kind == 3 and memo[0]:
            out.extend(b"h" + bytes([draw(st.integers(0, min(memo[0], 256) - 1))]))
        elif kind == 4:
            out.extend(b"(")
            for _ in range(draw(st.integers(0, 3))):
                emit_value(depth + 1)
            out.extend(b"t")
        elif kind == 5:
            out.extend(b"]")
            for _ in range(draw(st.integers(0, 3))):
                emit_value(depth + 1)
                out.extend(b"a")
        else:
            emit_record(depth + 1)

    def emit_record(depth):
        cls = draw(records)
        out.extend(_global(cls) + b")\x81")
        if memo[0] < 256:
            out.extend(b"q" + bytes([memo[0]]))
            memo[0] += 1
        names = FIELDS[cls]
        out.extend(b"}")
        for _ in range(draw(st.integers(0, len(names) + 1))):
            key = draw(st.one_of(st.sampled_from(names), texts) if names else texts)
            encoded = key.encode("utf-8", "surrogatepass")
            out.extend(b"X" + len(encoded).to_bytes(4, "little") + encoded)
            emit_value(depth)
            out.extend(b"s")
        out.extend(b"b")

    emit_record(0)
    out.extend(b".")
    return bytes(out)


def _mutate(data, edits):
    buffer = bytearray(data)
    for position, operation, byte in edits:
        if not buffer:
            break
        position %= len(buffer)
        if operation == 0:
            buffer[position] = byte
        elif operation == 1:
            del buffer[position]
        else:
            buffer.insert(position, byte)
    return bytes(buffer)


edits = st.lists(
    st.tuples(st.integers(0, 1 << 16), st.integers(0, 2), st.integers(0, 255)), max_size=4
)


def unpickle(program, mutations):
    hooks.actions = []
    data = _mutate(program, mutations)
    try:
        obj = _restricted_loads(data)
    except (SystemError, AssertionError):
        raise
    except Exception:
        return
    exercise(obj)


def unpickle_real(pair, protocol, mutations):
    """Mutations of the pickle of a record the engine made itself."""
    cls, state = pair
    hooks.actions = []
    obj = _fresh_record(cls)
    try:
        obj.__setstate__(state)
        data = pickle.dumps(obj, protocol)
    except Exception:
        return
    unpickle(data, mutations)


PROPERTIES = {
    "construct": (
        (
            records,
            st.lists(values, max_size=12),
            st.dictionaries(
                st.one_of(texts, st.sampled_from(sorted({n for f in FIELDS.values() for n in f}))),
                values,
                max_size=4,
            ),
            st.lists(values, max_size=3),
        ),
        construct,
    ),
    "restore": (
        (
            records.flatmap(lambda cls: st.tuples(st.just(cls), states_for(cls))),
            st.booleans(),
            st.booleans(),
        ),
        lambda pair, constructed, strike: restore(pair[0], pair[1], constructed, strike),
    ),
    "cycle": (
        (
            st.lists(records, min_size=1, max_size=3),
            st.lists(st.dictionaries(texts, values, max_size=2), max_size=3),
            st.integers(0, 16),
        ),
        link_cycle,
    ),
    "long_chain": (
        (
            records,
            st.sampled_from([1, 10, 1000, 20000, 60000]),
            st.sampled_from(["tuple", "list", "bare"]),
        ),
        long_chain,
    ),
    "unpickle": ((pickle_programs(), edits), unpickle),
    "unpickle_real": (
        (
            records.flatmap(lambda cls: st.tuples(st.just(cls), states_for(cls))),
            st.sampled_from([2, 4, 5]),
            edits,
        ),
        unpickle_real,
    ),
}

if __name__ == "__main__":
    sys.exit(run(PROPERTIES, description=__doc__))
