"""The record in which matchers report one match of a query against a unit."""

from pavix.pavixcore import records as _records

__all__ = ["MatchResult"]

# Built under the public path that re-exports it, which names, prints and pickles it.
MatchResult = _records.build("pavix.types.match", globals(), "MatchResult")
