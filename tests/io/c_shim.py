"""A shim of the C library for a child process: C source compiled into a shared object that
the child loads first (LD_PRELOAD), so that its functions stand before the library's."""

import os
import subprocess


def build_shim(folder, name, source):
    """Compiles ``source`` into ``folder``/``name``.so and returns that path."""
    (folder / f"{name}.c").write_text(source)
    subprocess.run(
        ["cc", "-shared", "-fPIC", "-o", str(folder / f"{name}.so"), str(folder / f"{name}.c")]
        + ["-ldl"],
        check=True,
    )
    return folder / f"{name}.so"


def preloading(shim, environment=None):
    """``environment`` (the process's by default) with ``shim`` loaded before the others."""
    environment = dict(os.environ if environment is None else environment)
    environment["LD_PRELOAD"] = " ".join(filter(None, [environment.get("LD_PRELOAD"), str(shim)]))
    return environment
