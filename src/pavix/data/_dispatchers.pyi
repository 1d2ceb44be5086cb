# Written from pavix/data/_dispatchers.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.data.structure import ExportProxy as ExportProxy
from pavix.data.structure import RegenProxy as RegenProxy
