"""What the package reports to its caller: the Python messages (their rows and the table
that raises them) and the package logger."""
