"""The string leaves of a JSON text by the interpreter's own decoder: the oracle of the walk."""

import json


class JsonObject(list):
    """The members of one JSON object, in file order, duplicates kept."""


def reference_leaves(text):
    """(path, text) of every string leaf, by the interpreter's decoder and a plain walk."""
    root = json.loads(text, object_pairs_hook=JsonObject)
    leaves = []

    def walk(members, path):
        for name, value in members:
            if isinstance(value, JsonObject):
                walk(value, (*path, name))
            elif isinstance(value, str):
                leaves.append(((*path, name), value))

    walk(root, ())
    return leaves


def reference_skipped(text):
    """How many member values, walking objects from the root object, are no string and no
    object: the values no unit is read from."""
    count = 0

    def walk(members):
        nonlocal count
        for _, value in members:
            if isinstance(value, JsonObject):
                walk(value)
            elif not isinstance(value, str):
                count += 1

    walk(json.loads(text, object_pairs_hook=JsonObject))
    return count
