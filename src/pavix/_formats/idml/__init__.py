"""IDML: reading, writing and regeneration."""
