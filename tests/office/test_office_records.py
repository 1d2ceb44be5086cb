"""Office errors, records and options: defaults, immutability and the error family."""

from __future__ import annotations

import dataclasses

import pytest

import pavix.office as office
from pavix.office import (
    ExtraTranslationPolicy,
    MissingTranslationPolicy,
    OfficeError,
    OfficeExportOptions,
    OfficeExportResult,
    OfficeImportOptions,
    OfficePackageError,
    OfficeProtocolError,
    OfficeProtocolVersionError,
    OfficeUnsupportedPackageError,
    OfficeValidationMode,
)


def test_default_import_options_select_everything():
    options = OfficeImportOptions()
    flags = [f.name for f in dataclasses.fields(options) if f.name.startswith("include_")]
    assert len(flags) == 15
    assert all(getattr(options, name) is True for name in flags)
    assert options.validation_mode is OfficeValidationMode.BASIC
    assert str(options.validation_mode) == "basic"


def test_export_options_extend_the_import_fields_in_order():
    import_fields = [f.name for f in dataclasses.fields(OfficeImportOptions)]
    export_fields = [f.name for f in dataclasses.fields(OfficeExportOptions)]
    assert export_fields[:26] == import_fields
    assert export_fields[26:] == [
        "missing_translation_policy",
        "extra_translation_policy",
        "tag_mismatch_policy",
        "max_translation_units",
        "max_translation_bytes",
    ]
    options = OfficeExportOptions()
    assert options.missing_translation_policy is MissingTranslationPolicy.PRESERVE
    assert options.extra_translation_policy is ExtraTranslationPolicy.WARN
    assert (options.max_translation_units, options.max_translation_bytes) == (1000000, 2**30)


def test_records_are_immutable_values():
    options = OfficeImportOptions(max_zip_entries=-1)  # nothing is checked when built
    with pytest.raises(dataclasses.FrozenInstanceError):
        options.max_zip_entries = 3
    assert options == OfficeImportOptions(max_zip_entries=-1)
    result = OfficeExportResult(None, 0)
    assert (result.output_path, result.warnings, result.source_fingerprint) == (None, (), "")


@pytest.mark.parametrize(
    ("error", "base"),
    [
        (OfficeProtocolVersionError, OfficeProtocolError),
        (OfficeUnsupportedPackageError, OfficePackageError),
        (OfficePackageError, OfficeError),
        (OfficeProtocolError, OfficeError),
    ],
)
def test_error_family(error, base):
    with pytest.raises(base, match="^why$"):
        raise error("why")


def test_the_package_exports_its_names():
    assert all(hasattr(office, name) for name in office.__all__)
    assert set(office.__all__) >= {"import_docx", "stream_pptx", "OfficeWarning", "DocumentSink"}
