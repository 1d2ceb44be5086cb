"""TMX: reading, writing and regeneration."""
