# Written from pavix/messages/_bounded_cache.py by scripts/generate_stubs.py.
# Do not edit.

def bounded_lru_cache(maxsize, longest_key): ...
