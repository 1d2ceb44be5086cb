"""The core extension makes canonical match keys as records of the class pavix.placeholders
builds, reached in C++: first use before that module is imported, and a rebuilt class."""

import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent(
    """
    import importlib, sys
    from pavix.pavixcore import {module} as native
    assert "pavix.placeholders" not in sys.modules
    first = native.canonical_match_text("Hi %s")
    import pavix.placeholders as placeholders
    assert type(first) is placeholders.CanonicalPlaceholderText, type(first)
    assert first.signature == placeholders.canonicalize("Hi %s").signature
    replaced = placeholders.CanonicalPlaceholderText
    importlib.reload(placeholders)
    again = native.canonical_match_text("Hi %s")
    assert type(again) is placeholders.CanonicalPlaceholderText is not replaced
    assert again == placeholders.CanonicalPlaceholderText(first.text, first.signature)
    print("ok")
    """
)


@pytest.mark.parametrize("module", ["matching", "db"])
def test_match_keys_are_records_of_the_class_the_module_built(module):
    done = subprocess.run(
        [sys.executable, "-c", CHILD.format(module=module)], capture_output=True, text=True
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout == "ok\n"
