# Written from pavix/_formats/_shared/office/units.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data as Data

ExtractItem: TypeAlias = tuple[str, Data]
