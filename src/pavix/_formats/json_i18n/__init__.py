"""JSON i18n: reading, writing and regeneration."""
