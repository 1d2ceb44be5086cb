"""Re-exports ``pavix._formats.tmx.regen`` under its earlier path."""

from pavix._formats.tmx.regen import _regen_tmx as _regen_tmx
from pavix._formats.tmx.regen import atomic_output_path as atomic_output_path
