"""The files this process holds open that have no name in the file system: where the spools
and scratch files of the readers and writers live, so a killed process leaves nothing."""

import os

_DESCRIPTORS = "/proc/self/fd"


def unnamed_file_sizes():
    """Size of every regular file open in this process whose last name is gone, by descriptor."""
    sizes = {}
    for entry in os.listdir(_DESCRIPTORS):
        path = os.path.join(_DESCRIPTORS, entry)
        try:
            target = os.readlink(path)
            info = os.stat(path)
        except OSError:
            continue  # closed meanwhile (the listing's own descriptor among them)
        if target.endswith(" (deleted)") and info.st_nlink == 0:
            sizes[int(entry)] = info.st_size
    return sizes
