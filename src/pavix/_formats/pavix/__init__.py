"""The interchange format (.pavix) and JSON document dumps: reading, writing and regeneration."""
