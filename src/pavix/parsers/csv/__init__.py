"""The CSV reader (``pavix.parsers.csv.extraction``)."""
