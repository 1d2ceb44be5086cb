"""The statements that create a version-2 translation memory, for provisioning a database
without a connected handle."""

from pavix.db.tables.schema import (
    CREATE_EXTENSIONS,
    CREATE_META_TABLE,
    CURRENT_VERSION,
    schema_for_partitioning,
)
from pavix.pavixcore import records as _records

__all__ = ["DATABASE_SCHEMA_VERSION", "database_schema_statements"]

DATABASE_SCHEMA_VERSION: int = int(CURRENT_VERSION)


def _split_statements(sql: str) -> tuple[str, ...]:
    """The statements of a text, each ending in one ";" (the texts hold no ";" of their own)."""
    return tuple(piece.strip() + ";" for piece in sql.split(";") if piece.strip())


def _metadata_statement(partitioned: bool) -> str:
    layout = "true" if partitioned else "false"
    return f"""
    INSERT INTO _pavix_meta (key, value) VALUES
        ('schema_version', '{DATABASE_SCHEMA_VERSION}'),
        ('created_at', now()::text),
        ('partitioned', '{layout}')
    ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value;
    """


def database_schema_statements(
    partitioned: bool = True, include_extensions: bool = True
) -> tuple[str, ...]:
    """The single statements, in order, that setup runs on a database without a schema."""
    _records.expect(partitioned, bool, "partitioned: bool")
    _records.expect(include_extensions, bool, "include_extensions: bool")
    texts = [CREATE_EXTENSIONS] if include_extensions else []
    texts += [CREATE_META_TABLE, schema_for_partitioning(partitioned)]
    texts.append(_metadata_statement(partitioned))
    return tuple(statement for text in texts for statement in _split_statements(text))
