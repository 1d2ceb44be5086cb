# Written from pavix/_lazy_face.py by scripts/generate_stubs.py.
# Do not edit.

def lazy_face(namespace, homes, listed=None): ...
