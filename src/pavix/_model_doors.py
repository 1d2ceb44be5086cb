"""What the reading and writing side puts in the document model's doors
(``pavix.data._doors``): the module of every format's writing and regeneration functions, and
the rows of a file. The package ``pavix`` imports this module, so the doors are filled before
any module of the model loads; each lookup imports its module at its first call. It lives
outside ``pavix._formats`` so that importing the package loads no package of the formats."""

from pavix.data import _doors


def _writing():
    # Lazy: importing the package loads no writer (outputs binds each format's at its use).
    from pavix._formats._shared import outputs

    return outputs


def _file_rows():
    # Lazy: the rows of a file load the import pipeline and the readers' checks.
    from pavix._reading import file_rows

    return file_rows


_doors.fill(writing=_writing, file_rows=_file_rows)
