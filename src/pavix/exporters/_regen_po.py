"""Re-exports ``pavix._formats.po.regen`` under its earlier path."""

from pavix._formats.po.regen import _MAX_PO_BLOCK_CHARACTERS as _MAX_PO_BLOCK_CHARACTERS
from pavix._formats.po.regen import _regen_po as _regen_po
from pavix._formats.po.regen import atomic_output_path as atomic_output_path
from pavix._formats.po.regen import raise_if_cancelled as raise_if_cancelled
