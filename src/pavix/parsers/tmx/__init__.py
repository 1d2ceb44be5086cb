"""TMX reading."""
