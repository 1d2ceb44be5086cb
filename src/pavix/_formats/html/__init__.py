"""HTML: reading, writing and regeneration."""
