"""Runs mypy's stubtest with the package's public forwarders seen as the functions they are.

The forwarders of `pavix.parse`, `pavix.stream` and the other public modules are native
callables made from table rows (`pavix._api`); they carry a full signature, but stubtest
counts only Python and builtin functions as functions. Seen as functions, their stub
signatures are checked against the runtime ones like any other.
"""

import sys

from mypy import stubtest


def _is_function_or_forwarder(runtime, _checked=stubtest.is_probably_a_function):
    return hasattr(type(runtime), "__forwards_to__") or _checked(runtime)


stubtest.is_probably_a_function = _is_function_or_forwarder

if __name__ == "__main__":
    sys.exit(stubtest.main())
