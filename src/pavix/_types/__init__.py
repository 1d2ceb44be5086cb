"""The inline-content model (``content``) and the match record (``match``), below the
document model that uses them; ``pavix.types`` serves them under their public paths."""
