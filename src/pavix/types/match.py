"""The record in which matchers report one match of a query against a unit."""

from pavix._types.match import MatchResult as MatchResult

__all__ = ["MatchResult"]
