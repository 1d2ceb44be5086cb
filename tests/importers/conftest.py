import pytest
from importer_doubles import RecordingBar


class OpenedBars(list):
    """The bars opened, in order, and a log of closings that sources may write into too."""

    def __init__(self):
        super().__init__()
        self.events = []


@pytest.fixture
def bars(monkeypatch):
    """Every progress bar the import functions open, recorded in order of opening."""
    opened = OpenedBars()

    def open_bar(desc):
        bar = RecordingBar(desc, opened.events)
        opened.append(bar)
        return bar

    monkeypatch.setattr("pavix.importers._options._progress_bar", open_bar)
    return opened


@pytest.fixture
def bridge(monkeypatch):
    """The native bridge module, or a double of its interface over the native readers while
    the module is not part of the build. Calls are recorded on the double only."""
    import importlib
    import sys

    from importer_doubles import NativeBridge

    try:
        return importlib.import_module("pavix.parsers.interchange")
    except ModuleNotFoundError:
        double = NativeBridge()
        monkeypatch.setitem(sys.modules, "pavix.parsers.interchange", double)
        return double
