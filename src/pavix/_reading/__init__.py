"""What the readers and the import pipeline share, kept apart from ``pavix.parsers`` so
that importing the import pipeline does not import every reader: the projection options,
the gateway to the native readers, the asynchronous bridge and the reading modes.

The modules are also served under their older names in ``pavix.parsers``.
"""
