"""DOCX and PPTX share one implementation: the reading facade and its worker process, the
package rewriter, the worker protocol and runtime, and the Office options, records and errors.
``pavix.office`` is its public path."""
