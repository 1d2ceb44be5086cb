"""The translation memory on PostgreSQL: connection, schema, loader and row codec."""
