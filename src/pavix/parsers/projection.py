"""Re-exports ``pavix._reading.projection`` under its public path."""

from pavix._reading.projection import ExtractItem as ExtractItem
from pavix._reading.projection import ProjectionOptions as ProjectionOptions
from pavix._reading.projection import _has_target_tags as _has_target_tags
from pavix._reading.projection import _project_batch as _project_batch
from pavix._reading.projection import _project_data_in_place as _project_data_in_place
from pavix._reading.projection import _project_in_batches as _project_in_batches
from pavix._reading.projection import _project_placeholders as _project_placeholders
from pavix._reading.projection import _projection_options as _projection_options
from pavix._reading.projection import project_data as project_data
from pavix._reading.projection import project_items as project_items

__all__ = ["ExtractItem", "ProjectionOptions", "project_data", "project_items"]
