"""Objects of a caller's program that take part in cycles through what records hold."""


class Node:
    """A caller's object, put on a cycle through what a record holds."""


# What the grabbing values below were compared with, latest last.
grabbed: list = []


class Grabbing(list):
    """A list that keeps what it is compared with."""

    def __eq__(self, other):
        grabbed.append(other)
        return NotImplemented

    __hash__ = None


class GrabbingDict(dict):
    """A dict that keeps what it is compared with."""

    __eq__ = Grabbing.__eq__
    __hash__ = None


class Grabber:
    """A value of the caller's that keeps what it is compared with."""

    __eq__ = Grabbing.__eq__
    __hash__ = None
