"""The outputs' ground: atomic output files and the cancellation test, the refusal of an
output over a file a write reads, per-locale file names, the staging folders a set of
outputs waits in, a source's fingerprint, and the errors naming the output a write failed
to make. It imports nothing of the document model or the formats; ``pavix.io`` serves it
under its public paths."""
