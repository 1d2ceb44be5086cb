"""The builder that makes the package's enumerations at import.

``@enumeration(StrEnum)`` over a plain class of members makes the class a
``class Name(StrEnum)`` statement would, without the interpreter's per-member search for
aliases, descriptors and flags, which was most of their import cost. tests/test_compat.py
compares each one with its ordinary declaration."""

import enum

# The methods the interpreter's enumeration type puts on a class that inherits them from its
# data type or from object, so that members print and pickle as members.
_MEMBER_METHODS = ("__repr__", "__str__", "__format__", "__reduce_ex__")


def enumeration(base):
    """Class decorator: the enumeration ``base`` whose members are the plain class's public
    attributes, in the order written.

    The class is the one a ``class Name(base)`` statement makes (the same type, bases, class
    dictionary, members and member attributes), built without the per-member steps of the
    interpreter's enumeration type that look for aliases, descriptors and flags: the
    package's enumerations have none, and those steps are most of their import cost.
    """

    def build(plain):
        body = {"_generate_next_value_": base._generate_next_value_}
        members = {}
        for name, value in plain.__dict__.items():
            if name in ("__dict__", "__weakref__") or (name == "__doc__" and value is None):
                continue
            if name.startswith("_") or hasattr(value, "__get__"):
                body[name] = value
            else:
                members[name] = value
        body["__qualname__"] = plain.__qualname__
        new_member = base._new_member_
        body["_new_member_"] = new_member
        body["_use_args_"] = base._use_args_
        body["_member_names_"] = names = []
        body["_member_map_"] = by_name = {}
        body["_value2member_map_"] = by_value = {}
        body["_unhashable_values_"] = []
        body["_member_type_"] = base._member_type_
        body["_value_repr_"] = base._value_repr_
        cls = enum.EnumType(plain.__name__, (base,), body, _simple=True)
        for name, value in members.items():
            member = new_member(cls, value)
            if not hasattr(member, "_value_"):
                member._value_ = value
            member._name_ = name
            member.__objclass__ = cls
            member.__init__(value)
            member._sort_order_ = len(names)
            names.append(name)
            type.__setattr__(cls, name, member)
            by_name[name] = member
            by_value[value] = member
        for name in _MEMBER_METHODS:
            if name not in body:
                found = getattr(cls, name)
                if found in (getattr(base._member_type_, name), getattr(object, name)):
                    setattr(cls, name, getattr(base, name))
        cls.__new__ = enum.Enum.__new__
        return cls

    return build
