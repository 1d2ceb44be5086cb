# Written from pavix/_reporting/logger.py by scripts/generate_stubs.py.
# Do not edit.

from logging import Logger

def setup_logger(name: str = "pavix") -> Logger: ...

logger: Logger
