"""Runs mypy's stubtest with the package's function-like objects seen as the functions they
are.

On Python 3.11 a coroutine function that checks its arguments at the call is a wrapper
object marked for `inspect` (`pavix._coroutines.coroutine_function`): the awaitable write
functions and the awaitable public functions of `pavix.parse.async_`, `pavix.stream.async_` and
`pavix.quick_parse.async_`. It carries the full signature of the function it wraps, but
stubtest counts only Python and builtin functions as functions. Seen as a function, its stub
signature is checked against the runtime one like any other.
"""

import inspect
import sys

from mypy import stubtest


def _is_function_or_coroutine_wrapper(runtime, _checked=stubtest.is_probably_a_function):
    wrapped = getattr(runtime, "__wrapped__", None)
    if inspect.isfunction(wrapped) and inspect.iscoroutinefunction(runtime):
        return True
    return _checked(runtime)


stubtest.is_probably_a_function = _is_function_or_coroutine_wrapper

if __name__ == "__main__":
    sys.exit(stubtest.main())
