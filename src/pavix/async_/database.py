"""The asynchronous translation memory: connect and the handle."""

from pavix.database import TranslationMemory, connect

__all__ = ["TranslationMemory", "connect"]
