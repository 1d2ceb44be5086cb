"""PO: reading, writing and regeneration."""
