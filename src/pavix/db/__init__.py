"""The translation memory on PostgreSQL.

Its rooms: the handle (``operations``, made by ``connection``) with the records and the row
codec every room shares (``models``, ``serialization``, the named statements of ``queries``);
the calls and their gate (``calls``), the pools and borrowing (``pools``), the load (``load``),
the search (``search``), the reads of stored units (``reads``), and the tables: schema, setup,
repair and reindex (``tables``). Each room's docstring says what it guarantees.
"""
