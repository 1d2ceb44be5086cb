"""Re-exports ``pavix._formats.po.catalogue`` under its earlier path."""

from pavix._formats.po.catalogue import AsyncExportCancelled as AsyncExportCancelled
from pavix._formats.po.catalogue import BaseStructure as BaseStructure
from pavix._formats.po.catalogue import StreamingStructure as StreamingStructure
from pavix._formats.po.catalogue import close_iterator as close_iterator
from pavix._formats.po.catalogue import raise_if_cancelled as raise_if_cancelled
from pavix._formats.po.catalogue import write_po_catalogue as write_po_catalogue
