# Written from pavix/db/tables/schema.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = [
    "CREATE_EXTENSIONS",
    "CREATE_META_TABLE",
    "CREATE_PLACEHOLDER_INDEXES",
    "CREATE_TEMP_COMMENTS",
    "CREATE_TEMP_PARTS",
    "CREATE_TEMP_TAGS",
    "CREATE_TEMP_UNITS",
    "CREATE_TEMP_UNIT_MAP",
    "CURRENT_VERSION",
    "MAPS_TO_SOURCE_VERSION",
    "MIGRATIONS",
    "MIGRATION_V2",
    "MIGRATION_V3",
    "MIGRATION_V4",
    "MIGRATION_V5",
    "MIGRATION_V6",
    "SCHEMA_V2_FLAT",
    "SCHEMA_V2_PARTITIONED",
    "SCHEMA_V2_SHARED",
    "TABLE_COLUMNS",
    "UNIT_TABLE_OPTIONS",
    "UNIT_TABLE_STORAGE",
    "partition_name_for_locale",
    "schema_for_partitioning",
]

CREATE_EXTENSIONS: str

CREATE_META_TABLE: str

CREATE_PLACEHOLDER_INDEXES: str

CREATE_TEMP_COMMENTS: str

CREATE_TEMP_PARTS: str

CREATE_TEMP_TAGS: str

CREATE_TEMP_UNITS: str

CREATE_TEMP_UNIT_MAP: str

CURRENT_VERSION: int

MAPS_TO_SOURCE_VERSION: int

MIGRATIONS: dict

MIGRATION_V2: str

MIGRATION_V3: str

MIGRATION_V4: str

MIGRATION_V5: str

MIGRATION_V6: str

SCHEMA_V2_FLAT: str

SCHEMA_V2_PARTITIONED: str

SCHEMA_V2_SHARED: str

TABLE_COLUMNS: dict

UNIT_TABLE_OPTIONS: list

UNIT_TABLE_STORAGE: str

def partition_name_for_locale(source_locale: str) -> str: ...
def schema_for_partitioning(partitioned: bool) -> str: ...
