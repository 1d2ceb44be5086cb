"""The package logger "pavix": its lines go where the caller's logging set-up sends them;
``setup_logger()`` writes them to standard output, one line per record."""

from pavix._reporting.logger import logger as logger
from pavix._reporting.logger import setup_logger as setup_logger
