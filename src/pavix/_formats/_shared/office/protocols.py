"""The interface the office facade satisfies."""

from __future__ import annotations

import abc
from typing import Any  # noqa: F401 -- in the rows' annotations

from pavix import _api, _operations
from pavix._formats._shared.public_home import public_home
from pavix.data.structure import Data

__all__ = ["ExtractItem", "OfficeBackendProtocol"]

ExtractItem = tuple[str, Data]


class OfficeBackendProtocol(abc.ABC):  # noqa: B024 -- its abstract methods are made below
    """Import operations of an office backend."""


# The facade's reading forms, abstract, made from the facade's rows: the same positional
# parameters, the projection options taken on by keyword. A method added after the class
# is made counts as abstract once the class's set of abstract methods is computed again.
_api.define_methods(
    OfficeBackendProtocol,
    [
        {
            **row,
            "parameters": (*row["parameters"], _operations.OFFICE_INTERFACE_PROJECTION),
            "keywords": (),
            "returns": "Any",
            "doc": None,
            "body": "...",
            "decorator": "abc.abstractmethod",
        }
        for row in _operations.OFFICE_BACKEND_READS
    ],
)
abc.update_abstractmethods(OfficeBackendProtocol)

# Named, printed and pickled under the public path they have always had.
public_home("pavix.office.protocols", OfficeBackendProtocol)
