"""PPTX: writing; reading and regeneration go through ``pavix.office``."""
