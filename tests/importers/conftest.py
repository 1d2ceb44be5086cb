import gc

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

    monkeypatch.setattr("pavix._reading.options._progress_bar", open_bar)
    return opened


_ATTACHED = ("source_path", "input_format", "source_language", "target_language", "mode")
# What each call into the native bridge is recorded as: the operation and these arguments.
_RECORDED_ARGUMENTS = {
    "open_native_po_reader": ("path", "source_locale", "target_locale", "mode"),
    "po_reader_checked_by_caller": ("path", "source_locale", "target_locale", "mode"),
    "attach_items_checked_by_caller": (*_ATTACHED, "copy_if_same"),
    "try_native_po_materialize": ("source_path", "source_locale", "target_locale", "mode"),
    "try_native_materialize": ("source_path", "input_format", "mode"),
    "materialize_checked_by_caller": ("source_path", "input_format", "mode"),
    "convert_native_path": ("input_format", "output_format", "mode", "copy_if_same"),
    "convert_checked_by_caller": ("input_format", "output_format", "mode", "copy_if_same"),
    "attach_native_items": (
        "source_path",
        "input_format",
        "source_language",
        "target_language",
        "mode",
        "copy_if_same",
    ),
}


@pytest.fixture
def bridge(monkeypatch):
    """The native bridge module, its calls recorded in ``bridge.calls`` for one test."""
    import inspect

    from pavix._reading import native_gateway as interchange

    calls = []
    monkeypatch.setattr(interchange, "calls", calls, raising=False)
    for name, fields in _RECORDED_ARGUMENTS.items():
        original = getattr(interchange, name)
        signature = inspect.signature(original)

        def recording(*args, _name=name, _fields=fields, _original=original, _sig=signature, **kw):
            bound = _sig.bind(*args, **kw)
            bound.apply_defaults()
            # Keywords a function takes as a mapping count as its own.
            arguments = {**bound.arguments, **bound.arguments.get("keywords", {})}
            calls.append((_name, *(arguments[field] for field in _fields)))
            return _original(*args, **kw)

        monkeypatch.setattr(interchange, name, recording)
    return interchange


@pytest.fixture
def collector_off():
    # With the collector off nothing untracks a record on its own, whatever runs meanwhile.
    was_enabled = gc.isenabled()
    gc.disable()
    yield
    if was_enabled:
        gc.enable()
