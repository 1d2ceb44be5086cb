"""This name serves ``pavix._reading.projection``, the module itself (not a copy), so that
every reader and the import pipeline share one."""

import sys

from pavix._reading import projection as _home

sys.modules[__name__] = _home
