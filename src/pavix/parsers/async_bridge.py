"""This name serves ``pavix._reading.async_bridge``, the module itself (not a copy), so that
every reader and the import pipeline share one."""

import sys

from pavix._reading import async_bridge as _home

sys.modules[__name__] = _home
