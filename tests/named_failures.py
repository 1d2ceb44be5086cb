"""A failure of a road beneath the public reading functions (a reader object, the engine's own
passes), as the public function that reads the same file raises it: naming that file, by the
package's one rule (``pavix._reporting.input_naming``). The roads are compared so."""

from pavix._reporting.input_naming import name_input_failure


def named(error, path):
    """``error`` (changed in place) as a read of ``path`` raises it."""
    name_input_failure(error, [path])
    return error
