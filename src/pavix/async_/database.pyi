# Written from pavix/async_/database.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.database import TranslationMemory as TranslationMemory
from pavix.database import connect as connect

__all__ = ["TranslationMemory", "connect"]
