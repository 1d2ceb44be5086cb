# Written from pavix/_formats/_shared/xml_regen.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = []
