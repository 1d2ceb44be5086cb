"""Finding and vetting the office worker runtime.

The worker runtime ships as the separate package ``pavix_office_runtime`` (an executable in
its ``bin`` directory and the manifest ``runtime.json``); the environment variable
``PAVIX_OFFICE_WORKER`` names another executable instead. Nothing is cached: every call looks
the package and the environment up again.
"""

from __future__ import annotations

import hashlib
import importlib
import importlib.resources
import importlib.util
import json
import os
import sys
from pathlib import Path
from typing import Any

from pavix._formats._shared.office.models import OfficeRuntimeInfo
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, make_error

__all__ = [
    "PROTOCOL_MAJOR",
    "PROTOCOL_MINOR",
    "PYTHON_FALLBACK_RUNTIME",
    "executable_path",
    "load_runtime_info",
    "validate_executable_digest",
]

PROTOCOL_MAJOR = 1
PROTOCOL_MINOR = 0
PYTHON_FALLBACK_RUNTIME = OfficeRuntimeInfo(
    worker_version="python-fallback", protocol_major=1, protocol_minor=0
)

_RUNTIME_PACKAGE = "pavix_office_runtime"
_DIGEST_CHUNK_BYTES = 1048576


def _executable_name() -> str:
    return "pavix-office.exe" if sys.platform == "win32" else "pavix-office"


def _runtime_package() -> Any:
    """The runtime package, or None when it is not installed."""
    if importlib.util.find_spec(_RUNTIME_PACKAGE) is None:
        return None
    return importlib.import_module(_RUNTIME_PACKAGE)


def _text(value: Any) -> str:
    return value if isinstance(value, str) else json.dumps(value, ensure_ascii=False)


def _load_runtime_json(package: str) -> dict[str, Any]:
    resource = importlib.resources.files(package).joinpath("runtime.json")
    try:
        text = resource.read_text(encoding="utf-8")
    except FileNotFoundError:
        raise make_error(ErrorCode.office_runtime_metadata_missing) from None
    value = json.loads(text)
    if not isinstance(value, dict):
        raise make_error(ErrorCode.office_runtime_metadata_must_json_object)
    return {str(key): member for key, member in value.items()}


def _metadata_int(metadata: dict[str, Any], key: str) -> int:
    value = metadata.get(key)
    if isinstance(value, int):  # true and false count as 1 and 0
        return int(value)
    if isinstance(value, str):
        return int(value.strip(), 10)
    return 0


def load_runtime_info() -> OfficeRuntimeInfo:
    """The description of the installed worker runtime, or the built-in fallback."""
    if _runtime_package() is None:
        return PYTHON_FALLBACK_RUNTIME
    metadata = _load_runtime_json(_RUNTIME_PACKAGE)

    def text(key: str) -> str:
        return _text(metadata[key]) if key in metadata else ""

    info = OfficeRuntimeInfo(
        worker_version=text("worker_version"),
        protocol_major=_metadata_int(metadata, "protocol_major"),
        protocol_minor=_metadata_int(metadata, "protocol_minor"),
        rid=text("rid"),
        build_commit=text("build_commit"),
        openxml_sdk_version=text("openxml_sdk_version"),
        sha256=text("sha256"),
    )
    if info.protocol_major != PROTOCOL_MAJOR:
        raise make_error(
            ErrorCode.office_runtime_protocol_incompatible_with_client,
            info.protocol_major,
            info.protocol_minor,
            PROTOCOL_MAJOR,
            PROTOCOL_MINOR,
        )
    return info


def executable_path() -> Path:
    """The worker executable: ``PAVIX_OFFICE_WORKER`` when set, else the runtime package's."""
    configured = os.environ.get("PAVIX_OFFICE_WORKER", "")
    if configured:
        path = Path(configured)
        if path.exists():
            return path
        raise make_error(ErrorCode.office_worker_executable_not_found, path)
    package = _runtime_package()
    if package is None:
        raise make_error(ErrorCode.install_pavix_python_office_use_external)
    own = getattr(package, "executable_path", None)
    if callable(own):
        return Path(own())
    path = Path(
        str(importlib.resources.files(_RUNTIME_PACKAGE).joinpath("bin", _executable_name()))
    )
    if not path.exists():
        raise make_error(ErrorCode.office_worker_executable_not_found, path)
    return path


def validate_executable_digest(path: os.PathLike | str, expected_sha256: str) -> None:
    """Raises OfficeRuntimeUnavailable unless the file's SHA-256 is the expected one."""
    if not expected_sha256:
        return
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        while chunk := stream.read(_DIGEST_CHUNK_BYTES):
            digest.update(chunk)
    if digest.hexdigest() != expected_sha256.lower():
        raise make_error(ErrorCode.office_worker_executable_digest_mismatch)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.office.runtime", executable_path, load_runtime_info, validate_executable_digest)
