"""The calls of a memory handle and their gate: how each call runs, and what closes it.

Every call of a handle passes one door (``handle_calls``): a handle of ``connect_sync`` runs
it on the handle's own loop, on a thread of its own (``loop_thread``); one of ``connect`` runs
it on the caller's loop through the handle's gate (``call_gate``). One handle serves any
number of threads and tasks at once. A close shuts the door at once: later calls are refused
with the closed-handle error before they touch a pool, the calls in flight end on their own
terms, and only then are the pools closed; several closes at once all return once the handle
is closed. A handle used in a process other than the one that made it refuses every call
(``owner_process``); one dropped unclosed is closed as it is collected, or at the program's
exit, quietly (``unclosed_handles``). What is the caller's own (its iterator, its logging)
runs on the caller's thread and in its context (``caller_desk``), and what the driver logs
about the memory's own connections stays inside pavix (``driver_records``).
"""
