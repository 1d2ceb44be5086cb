# Written from pavix/core/logger.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reporting.logger import logger as logger
from pavix._reporting.logger import setup_logger as setup_logger
