"""Both extensions make their placeholder results (canonical match keys, projections, reformed
targets) as records of the classes pavix.placeholders builds, reached in C++: first use before
that module is imported, and a rebuilt class."""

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


# The results pavix.placeholders returns from the native-format extension, made with the classes
# the module built (reached in the core extension's registry): (call, class name).
RESULT_CALLS = [
    ("project('Hi %s {name}')", "PlaceholderProjection"),
    ("canonicalize('Hi %s {name}')", "CanonicalPlaceholderText"),
    ("reform('Hi %s', 'Salut %s', 'Bye %s')", "ReformedTarget"),
]

RESULT_CHILD = textwrap.dedent(
    """
    import dataclasses, importlib, sys
    from pavix._nativeformat import placeholder_functions as native
    assert "pavix.placeholders" not in sys.modules
    first = native.{call}
    import pavix.placeholders as placeholders
    built = placeholders.{name}
    assert type(first) is built, type(first)
    assert first == eval("placeholders.{call}")
    importlib.reload(placeholders)
    again = native.{call}
    assert type(again) is placeholders.{name} is not built, type(again)
    fields = [getattr(first, field.name) for field in dataclasses.fields(first)]
    assert again == placeholders.{name}(*fields)
    print("ok")
    """
)

# The module imported in their place builds no result class.
UNBUILT_CHILD = textwrap.dedent(
    """
    import sys, types
    from pavix._nativeformat import placeholder_functions as native
    sys.modules["pavix.placeholders"] = types.ModuleType("pavix.placeholders")
    try:
        native.{call}
    except LookupError as error:
        print(type(error).__name__, error)
    """
)


@pytest.mark.parametrize(("call", "name"), RESULT_CALLS)
def test_placeholder_results_are_records_of_the_class_the_module_built(call, name):
    done = subprocess.run(
        [sys.executable, "-c", RESULT_CHILD.format(call=call, name=name)],
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout == "ok\n"


@pytest.mark.parametrize(("call", "name"), RESULT_CALLS)
def test_a_result_class_its_module_does_not_build_is_named(call, name):
    done = subprocess.run(
        [sys.executable, "-c", UNBUILT_CHILD.format(call=call)], capture_output=True, text=True
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout == (
        f"LookupError record class pavix.placeholders.{name} is not built by its module\n"
    )
