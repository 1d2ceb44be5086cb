# Written from pavix/io/staging_folders.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._output.staging_folders import make_staging_directory as make_staging_directory
from pavix._output.staging_folders import name_unnamed_files as name_unnamed_files
from pavix._output.staging_folders import remove_stale_staging as remove_stale_staging
from pavix._output.staging_folders import staging_name as staging_name
from pavix._output.staging_folders import unnamed_file as unnamed_file

__all__ = [
    "make_staging_directory",
    "name_unnamed_files",
    "remove_stale_staging",
    "staging_name",
    "unnamed_file",
]
