"""The memory's tables: its schema, its setup and repair, its stored version, and the
placeholder reindex.

Setup makes the schema in a database that holds none, or migrates an existing one to this
package's version and makes again whatever of it is missing; setups from several processes at
once take their turns (``_schema_setup``). What setup cannot make again (a column renamed or
dropped, a version that is no number) it names in a pavix error (``schema_repair``). Every
other call is refused before its first statement on a database that holds no memory or a newer
one (``stored_version``). Sources stored before this package's placeholder index version get
their match keys again, in batches within a byte budget (``_placeholder_reindex``).
"""
