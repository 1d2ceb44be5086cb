"""Runs mypy's stubtest with the package's function-like objects seen as the functions they
are.

The forwarders of `pavix.parse`, `pavix.stream` and the other public modules are native
callables made from table rows (`pavix._api`), and on Python 3.11 a coroutine function that
checks its arguments at the call is a wrapper object marked for `inspect`
(`pavix.parse.write._awaitables`). Both carry a full signature, but stubtest counts only
Python and builtin functions as functions. Seen as functions, their stub signatures are
checked against the runtime ones like any other.
"""

import inspect
import sys

from mypy import stubtest


def _is_function_or_forwarder(runtime, _checked=stubtest.is_probably_a_function):
    if hasattr(type(runtime), "__forwards_to__"):
        return True
    wrapped = getattr(runtime, "__wrapped__", None)
    if inspect.isfunction(wrapped) and inspect.iscoroutinefunction(runtime):
        return True
    return _checked(runtime)


stubtest.is_probably_a_function = _is_function_or_forwarder

if __name__ == "__main__":
    sys.exit(stubtest.main())
