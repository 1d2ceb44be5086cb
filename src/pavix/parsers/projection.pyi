# Written from pavix/parsers/projection.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.projection import ExtractItem as ExtractItem
from pavix._reading.projection import ProjectionOptions as ProjectionOptions
from pavix._reading.projection import project_data as project_data
from pavix._reading.projection import project_items as project_items

__all__ = ["ExtractItem", "ProjectionOptions", "project_data", "project_items"]
