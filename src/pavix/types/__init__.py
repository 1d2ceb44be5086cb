"""Public types of the document model and inline content."""
