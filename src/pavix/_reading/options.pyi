# Written from pavix/_reading/options.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.projection import TmxBatch as TmxBatch

__all__ = ["TmxBatch"]
