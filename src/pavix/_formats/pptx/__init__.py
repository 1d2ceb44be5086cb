"""PPTX: writing; reading and regeneration go through the Office code DOCX and PPTX share
(``pavix._formats._shared.office``)."""
