"""The package logger "pavix".

pavix is a guest in its caller's program: loading the package, or any part of it, leaves the
logger as the caller has it (no handler, level or propagation of pavix's own), so its lines go
where the caller's logging set-up sends them and nowhere else. ``setup_logger`` is the
caller's way to have them written to standard output, one line per record.
"""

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
    # A level the caller chose before ("pavix" set to WARNING to silence it) stays: only a
    # logger nobody has set up yet starts at INFO.
    if log.level == logging.NOTSET:
        log.setLevel(logging.INFO)
    log.propagate = False
    return log


# Only asked for, never set up: the caller's own set-up decides where its lines go.
logger = logging.getLogger("pavix")
