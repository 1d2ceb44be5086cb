"""The package logger "pavix", writing one line per record to standard output."""

from pavix._reporting.logger import logger as logger
from pavix._reporting.logger import setup_logger as setup_logger
