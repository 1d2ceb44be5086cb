"""Classification of translation-state words into small status codes.

``STATUS_CODE(word)`` gives 1 approved, 2 reviewed, 3 translated, 4 new, 5 draft,
6 rejected and 0 for any other text. The classifier is native code, so it needs no
just-in-time compiler: the ``PAVIX_ENABLE_NUMBA`` switch is accepted and read once at load,
and with it on the compiled form is the same native classifier, giving the same codes.
"""

import os
from collections.abc import Callable

from pavix.pavixcore import accelerators as _native

StatusClassifier = Callable[[str], int]

_NUMBA_ENV = "PAVIX_ENABLE_NUMBA"
_SWITCH_ON = ("1", "on", "true", "yes")

classify_status: StatusClassifier = _native.classify_status


def numba_enabled() -> bool:
    """Whether the switch asks for the compiled classifier (read anew on every call)."""
    return os.environ.get(_NUMBA_ENV, "").lower() in _SWITCH_ON


def _compile_status_classifier() -> StatusClassifier | None:
    """The compiled classifier when the switch is on, else None.

    The classifier is already machine code, so nothing is compiled at run time.
    """
    if not numba_enabled():
        return None
    return _native.classify_status


STATUS_CODE: StatusClassifier = _compile_status_classifier() or classify_status
