"""Finding the office worker: the environment variable, the optional runtime package with
its manifest, the protocol version check and the executable's digest."""

from __future__ import annotations

import hashlib
import json
import sys
from pathlib import Path

import pytest

from pavix.office import (
    OfficeProtocolVersionError,
    OfficeRuntimeInfo,
    OfficeRuntimeUnavailable,
    process,
    runtime,
)

INSTALL = "Install pavix-python[office] to use the external Office worker runtime."


@pytest.fixture(autouse=True)
def no_configuration(monkeypatch):
    monkeypatch.delenv("PAVIX_OFFICE_WORKER", raising=False)
    sys.modules.pop("pavix_office_runtime", None)
    yield
    sys.modules.pop("pavix_office_runtime", None)


def install_runtime(tmp_path, monkeypatch, manifest, *, executable=True, own_path=False):
    """A runtime package on the import path, with ``manifest`` as its runtime.json (text
    or a value written as JSON, None for no manifest)."""
    package = tmp_path / "site" / "pavix_office_runtime"
    (package / "bin").mkdir(parents=True)
    init = ""
    if own_path:
        init = (
            "from pathlib import Path\n"
            "def executable_path():\n"
            "    return Path(__file__).parent / 'bin' / 'pavix-office'\n"
        )
    (package / "__init__.py").write_text(init)
    if manifest is not None:
        text = manifest if isinstance(manifest, str) else json.dumps(manifest)
        (package / "runtime.json").write_text(text, encoding="utf-8")
    if executable:
        (package / "bin" / "pavix-office").write_bytes(b"#!/bin/sh\n")
    monkeypatch.syspath_prepend(str(tmp_path / "site"))
    return package


def test_without_runtime_package(monkeypatch):
    assert runtime.load_runtime_info() == OfficeRuntimeInfo("python-fallback", 1, 0)
    with pytest.raises(
        OfficeRuntimeUnavailable, match=f"^{INSTALL.replace('[', '.').replace(']', '.')}$"
    ):
        runtime.executable_path()
    assert process.worker_available() is False
    monkeypatch.setenv("PAVIX_OFFICE_WORKER", "")  # empty means unset
    assert process.worker_available() is False


@pytest.mark.parametrize(
    ("manifest", "expected"),
    [
        (
            {
                "worker_version": "2.1",
                "protocol_major": 1,
                "protocol_minor": 4,
                "rid": "linux-x64",
                "build_commit": "abc",
                "openxml_sdk_version": "3.0",
                "sha256": "AB",
                "other": 1,
            },
            OfficeRuntimeInfo("2.1", 1, 4, "linux-x64", "abc", "3.0", "AB"),
        ),
        ({"protocol_major": " 1 ", "protocol_minor": 5}, OfficeRuntimeInfo("", 1, 5)),
        ({"protocol_major": True, "worker_version": 7}, OfficeRuntimeInfo("7", 1, 0)),
    ],
)
def test_manifest_reading(tmp_path, monkeypatch, manifest, expected):
    install_runtime(tmp_path, monkeypatch, manifest)
    assert runtime.load_runtime_info() == expected


@pytest.mark.parametrize(
    ("manifest", "error", "message"),
    [
        (
            {},
            OfficeProtocolVersionError,
            "Office runtime protocol 0.0 is incompatible with client protocol 1.0",
        ),
        (
            {"protocol_major": 1.0, "protocol_minor": 2},
            OfficeProtocolVersionError,
            "Office runtime protocol 0.2 is incompatible with client protocol 1.0",
        ),
        (
            {"protocol_major": 2},
            OfficeProtocolVersionError,
            "Office runtime protocol 2.0 is incompatible with client protocol 1.0",
        ),
        (None, OfficeRuntimeUnavailable, "Office runtime metadata is missing"),
        ("[1]", OfficeRuntimeUnavailable, "Office runtime metadata must be a JSON object"),
    ],
)
def test_unusable_manifests(tmp_path, monkeypatch, manifest, error, message):
    install_runtime(tmp_path, monkeypatch, manifest)
    with pytest.raises(error) as caught:
        runtime.load_runtime_info()
    assert str(caught.value) == message


@pytest.mark.parametrize("manifest", ["{", {"protocol_major": "one"}])
def test_unreadable_manifests_pass_their_own_error(tmp_path, monkeypatch, manifest):
    install_runtime(tmp_path, monkeypatch, manifest)
    with pytest.raises(ValueError):
        runtime.load_runtime_info()


def test_the_package_executable(tmp_path, monkeypatch):
    package = install_runtime(tmp_path, monkeypatch, {"protocol_major": 1})
    assert runtime.executable_path() == package / "bin" / "pavix-office"
    assert process.worker_available() is True
    (package / "bin" / "pavix-office").unlink()
    with pytest.raises(OfficeRuntimeUnavailable, match="^Office worker executable not found: "):
        runtime.executable_path()
    assert process.worker_available() is False


def test_a_package_that_names_its_executable_is_not_checked(tmp_path, monkeypatch):
    package = install_runtime(
        tmp_path, monkeypatch, {"protocol_major": 1}, executable=False, own_path=True
    )
    assert runtime.executable_path() == package / "bin" / "pavix-office"
    assert process.worker_available() is False  # nothing exists at the path it gives


def test_the_environment_variable_wins(tmp_path, monkeypatch):
    install_runtime(tmp_path, monkeypatch, {"protocol_major": 1})
    mine = tmp_path / "mine"
    mine.write_bytes(b"")
    monkeypatch.setenv("PAVIX_OFFICE_WORKER", str(mine))
    assert runtime.executable_path() == mine
    missing = tmp_path / "missing"
    monkeypatch.setenv("PAVIX_OFFICE_WORKER", str(missing))
    with pytest.raises(OfficeRuntimeUnavailable) as caught:
        runtime.executable_path()
    assert str(caught.value) == f"Office worker executable not found: {missing}"


def test_a_relative_variable_is_taken_from_the_current_directory(tmp_path, monkeypatch):
    (tmp_path / "w").write_bytes(b"")
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("PAVIX_OFFICE_WORKER", "w")
    assert runtime.executable_path() == Path("w")


@pytest.mark.parametrize(
    ("expected", "passes"),
    [("same", True), ("SAME", True), ("", True), ("0" * 64, False)],
)
def test_digest_check(tmp_path, expected, passes):
    path = tmp_path / "exe"
    path.write_bytes(b"x" * (1048576 + 5))  # more than one read chunk
    digest = hashlib.sha256(path.read_bytes()).hexdigest()
    expected = {"same": digest, "SAME": digest.upper()}.get(expected, expected)
    if passes:
        runtime.validate_executable_digest(path, expected)
    else:
        with pytest.raises(
            OfficeRuntimeUnavailable, match="^Office worker executable digest mismatch$"
        ):
            runtime.validate_executable_digest(path, expected)


def test_an_empty_digest_does_not_open_the_file(tmp_path):
    runtime.validate_executable_digest(tmp_path / "absent", "")
    with pytest.raises(FileNotFoundError):
        runtime.validate_executable_digest(tmp_path / "absent", "ab")
