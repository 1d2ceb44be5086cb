"""What the readers and the import pipeline share, kept apart from ``pavix.parsers`` so
that importing the import pipeline does not import every reader: the projection options,
the gateway to the native readers, the asynchronous bridge and the reading modes.

Three of them have public paths in ``pavix.parsers``, which re-export their names:
``projection``, ``async_bridge`` and ``interchange`` (the native gateway).
"""
