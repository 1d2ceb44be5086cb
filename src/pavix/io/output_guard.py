"""The refusal of an output that is the very file a writer reads from: the atomic rename
would put the new file in the place of the original or source, which is then lost. And of an
output that is a file the document was read from while the call names another file as the
original: the arguments given in each other's places (a regeneration takes the original
first, a writer the output first) would replace the user's own file with a copy of another."""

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
