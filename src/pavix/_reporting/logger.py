"""The package logger "pavix", writing one line per record to standard output."""

import logging
import sys
import time

from pavix.pavixcore import records as _records

_FORMAT = "%(asctime)s - %(name)s - %(levelname)s - %(message)s"
_DATE_FORMAT = "%Y-%m-%dT%H:%M:%SZ"


def setup_logger(name: str = "pavix") -> logging.Logger:
    _records.expect(name, str, "str")
    log = logging.getLogger(name)
    if log.hasHandlers():
        return log
    handler = logging.StreamHandler(sys.stdout)
    formatter = logging.Formatter(_FORMAT, _DATE_FORMAT)
    # The stamp ends in "Z", so it must really be UTC.
    formatter.converter = time.gmtime
    handler.setFormatter(formatter)
    log.addHandler(handler)
    # A level the caller chose before the package was first loaded ("pavix" set to WARNING to
    # silence it) stays: only a logger nobody has set up yet starts at INFO.
    if log.level == logging.NOTSET:
        log.setLevel(logging.INFO)
    log.propagate = False
    return log


logger = setup_logger()
