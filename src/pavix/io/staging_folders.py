"""Where a set of outputs waits for its commit: files without a name, given names (in a
staging folder) only for the commit, so that a killed process leaves nothing behind. The
staging folders are named after the process that stages in them: one a killed process left
(or one staged in from the start, where files without a name cannot be made) is removed by
the next run."""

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
