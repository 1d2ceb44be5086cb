# Written from pavix/database/schema.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = ["DATABASE_SCHEMA_VERSION", "database_schema_statements"]

DATABASE_SCHEMA_VERSION: int

def database_schema_statements(
    partitioned: bool = True, include_extensions: bool = True
) -> tuple[str, ...]: ...
