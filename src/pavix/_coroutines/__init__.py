"""The glue between the blocking and the awaitable forms: a function that checks at the call
and returns a coroutine marked as a coroutine function (coroutine_function.py), and a
coroutine run to its end on an event loop of its own (own_loop.py)."""
