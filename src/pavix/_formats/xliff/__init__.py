"""XLIFF: reading, writing and regeneration."""
