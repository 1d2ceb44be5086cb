"""One package per file format: the glue that reads it, writes it and regenerates it, and its
options. The public packages (``pavix.parsers``, ``pavix.importers``, ``pavix.exporters``)
re-export from here; ``_shared`` holds what several formats use."""
