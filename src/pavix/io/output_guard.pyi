# Written from pavix/io/output_guard.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._output.output_guard import refuse_export_over_read_file as refuse_export_over_read_file
from pavix._output.output_guard import refuse_output_over_original as refuse_output_over_original
from pavix._output.output_guard import refuse_output_over_read_file as refuse_output_over_read_file
from pavix._output.output_guard import refuse_output_over_source as refuse_output_over_source
from pavix._output.output_guard import (
    refuse_regeneration_over_read_file as refuse_regeneration_over_read_file,
)
from pavix._output.output_guard import (
    refuse_suffix_output_over_read_file as refuse_suffix_output_over_read_file,
)

__all__ = [
    "refuse_export_over_read_file",
    "refuse_output_over_original",
    "refuse_output_over_read_file",
    "refuse_output_over_source",
    "refuse_regeneration_over_read_file",
    "refuse_suffix_output_over_read_file",
]
