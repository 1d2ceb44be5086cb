"""Re-exports ``pavix._formats.xliff.tags`` under its public path."""

from pavix._formats.xliff.tags import XliffTagParser as XliffTagParser

__all__ = ["XliffTagParser"]
