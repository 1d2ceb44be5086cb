"""Re-exports ``pavix._formats.xliff.regen`` under its earlier path."""

from pavix._formats.xliff.regen import _regen_xliff as _regen_xliff
from pavix._formats.xliff.regen import atomic_output_path as atomic_output_path
