"""CSV: reading, writing and regeneration."""
