"""The module's public face: its names in their order, their signatures, one exported symbol."""

import inspect
import shutil
import subprocess

import pytest

from pavix import _nativeformat as native
from pavix.data.structure import Data

LIMITS = (
    "syntaxes=None, gettext_flags=None, auto_detect=True, max_input_bytes=None, "
    "max_occurrences=None, max_placeholder_bytes=None, max_nesting=None"
)

# Every public name in registration order, with the signature the interpreter must report.
PUBLIC = {
    "Reader": '(path, format_name, source_language=None, target_language=None, mode="full")',
    "convert_interchange": (
        "(source_path, target_path, input_format, output_format, source_language=None, "
        'target_language=None, mode="full", copy_if_same=False)'
    ),
    "export_base_interchange": "(document, target_path, output_format)",
    "export_stream_interchange": "(document, target_path, output_format)",
    "write_tmx_document": (
        "(document, items, target_path, cancellation, resolve_placeholders=None)"
    ),
    "write_xliff_documents": (
        "(documents, target_path, group_by_resource, cancellation, resolve_placeholders=None)"
    ),
    "PavixReader": "(path)",
    "PavixWriter": (
        "(path, source_locale, target_locale, target_locales, format_version, export_origin, "
        "export_timestamp, source_language, target_language, target_languages, extensions)"
    ),
    "materialize_interchange": (
        '(path, format_name, source_language=None, target_language=None, domain=None, mode="full")'
    ),
    "detect_placeholders": f"(text, {LIMITS})",
    "project_placeholders": f"(text, {LIMITS})",
    "project_data_placeholders": (
        "(data, runtime_placeholders=True, inline_placeholders=True, project_targets=True, "
        f"{LIMITS})"
    ),
    "resolve_data_placeholders": "(data)",
    "literalize_data_placeholders": "(data)",
    "canonicalize_placeholders": f"(text, {LIMITS})",
    "reform_placeholders": f"(candidate_source, candidate_target, query_source, {LIMITS})",
    "PoReader": '(path, source_locale=None, target_locale=None, mode="auto")',
    "materialize_po": '(path, source_locale=None, target_locale=None, mode="auto")',
    "export_base_po": '(document, target_path, mode="auto")',
    "export_base_po_interchange": (
        "(document, target_path, output_format, projection=None, check=None)"
    ),
    "backend_version": "()",
}

# The module is complete: every public name is registered, in this order.
REGISTERED = list(PUBLIC)


def test_all_lists_the_registered_names_in_registration_order():
    assert native.__all__ == REGISTERED
    public_attributes = [name for name in vars(native) if name in PUBLIC]
    assert public_attributes == native.__all__


@pytest.mark.parametrize("name", REGISTERED)
def test_each_name_reports_its_signature_and_no_docstring(name):
    value = getattr(native, name)
    assert str(inspect.signature(value)) == PUBLIC[name].replace('"', "'")
    assert value.__module__ == "pavix._nativeformat"
    assert value.__doc__ is None
    if not inspect.isclass(value):
        assert value.__self__ is native


def test_module_identity():
    assert native.__name__ == "pavix._nativeformat"
    assert native.__doc__ == ""


def test_backend_version_takes_no_arguments():
    assert native.backend_version() == "0.5.3"
    with pytest.raises(TypeError):
        native.backend_version(1)
    with pytest.raises(TypeError):
        native.backend_version(x=1)


def test_forwarded_functions_take_keywords_and_report_wrong_arguments():
    assert native.resolve_data_placeholders(data=Data("s")) == Data("s")
    with pytest.raises(TypeError):
        native.resolve_data_placeholders()
    with pytest.raises(TypeError):
        native.detect_placeholders("x", bogus=1)


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm")
def test_the_library_exports_only_its_entry_point():
    listing = subprocess.run(
        ["nm", "-D", "--defined-only", native.__file__], capture_output=True, text=True, check=True
    ).stdout
    assert [line.split()[-1] for line in listing.splitlines()] == ["PyInit__nativeformat"]
