# Written from pavix/_output/atomic.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = [
    "AsyncExportCancelled",
    "atomic_output_path",
    "atomic_output_from_source",
    "raise_if_cancelled",
    "reopenable_path",
    "run_cancellable_export",
]

class AsyncExportCancelled(Exception):
    pass

def atomic_output_path(
    path, mode="wb", *, cancellation=None, encoding=None, newline=None, seekable=False
): ...
def atomic_output_from_source(path, source, write, *, cancellation=None): ...
def raise_if_cancelled(cancellation): ...
def reopenable_path(stream): ...
async def run_cancellable_export(worker_fn): ...
