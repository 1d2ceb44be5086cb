"""This name serves ``pavix._reading.native_gateway``, the module itself (not a copy), so that
every reader and the import pipeline share one."""

import sys

from pavix._reading import native_gateway as _home

sys.modules[__name__] = _home
