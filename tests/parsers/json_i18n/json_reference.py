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
