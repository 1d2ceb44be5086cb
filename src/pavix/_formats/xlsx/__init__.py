"""XLSX: reading, writing and regeneration."""
