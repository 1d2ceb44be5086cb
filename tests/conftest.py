import sys
import types

import pytest


@pytest.fixture
def fake_module(monkeypatch):
    """Installs a stand-in module under a dotted name for one test."""

    def install(name, **attributes):
        module = types.ModuleType(name)
        for key, value in attributes.items():
            setattr(module, key, value)
        monkeypatch.setitem(sys.modules, name, module)
        return module

    return install
