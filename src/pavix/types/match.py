"""The record in which matchers report one match of a query against a unit."""

from pavix.pavixcore import records as _records

__all__ = ["MatchResult"]

MatchResult = _records.build(__name__, globals(), "MatchResult")
