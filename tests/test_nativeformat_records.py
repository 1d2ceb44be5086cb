"""The native extension builds data-model records by calling the public classes."""

from pavix import _nativeformat
from pavix.data.structure import Data, Meta


def test_native_side_builds_units_by_keyword():
    units = _nativeformat._make_units(3, "Hello")
    assert units == [Data(source="Hello")] * 3
    assert all(type(u) is Data for u in units)
    # Each unit gets its own containers, as when built from Python.
    units[0].meta.usage_count = 1
    assert units[1].meta == Meta()
    assert units[0].targets is not units[1].targets
