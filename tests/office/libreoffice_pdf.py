"""Office documents rendered as PDF by LibreOffice headless, for the tests that judge what the
reader of a written document sees (pdftotext, the PDF's link annotations)."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest


def render_pdf(tmp_path: Path, document: Path, name: str) -> Path:
    """The PDF LibreOffice makes of `document`, in a folder and a profile of its own named by
    `name` under `tmp_path`."""
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None or shutil.which("pdftotext") is None:
        pytest.fail("LibreOffice and poppler-utils come from scripts/apt-packages.txt")
    outdir = tmp_path / f"pdf-{name}"
    subprocess.run(
        [
            office,
            f"-env:UserInstallation={(tmp_path / f'profile-{name}').as_uri()}",
            "--headless",
            "--convert-to",
            "pdf",
            "--outdir",
            str(outdir),
            str(document),
        ],
        check=True,
        capture_output=True,
        timeout=300,
    )
    return outdir / (document.stem + ".pdf")
