"""Matching within one document (the facade's searches, in document.py) and the query forms
the facade and the memory look a query up in (query_projection.py)."""
