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
