import functools
import shutil
import subprocess
import sys
import types
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import corpus_lookup
import pytest
from hypothesis import HealthCheck, settings

# No test depends on timing: Hypothesis's deadline and its slow-generation check would fail
# tests on a busy machine or under parallel workers, so both are off.
settings.register_profile("pavix", deadline=None, suppress_health_check=[HealthCheck.too_slow])
settings.load_profile("pavix")


def pytest_configure(config):
    # A file or socket left for the garbage collector to close is a fault of the code that
    # opened it: the warning the collector gives (raised from a finaliser, so reported as an
    # unraisable exception) fails the test that leaked it.
    config.addinivalue_line("filterwarnings", "error::ResourceWarning")
    config.addinivalue_line("filterwarnings", "error::pytest.PytestUnraisableExceptionWarning")


@pytest.fixture(scope="session")
def corpus():
    """The shared corpus folder (po/, tmx/, xliff/), found as the benchmarks find it
    (PAVIX_CORPUS, else a shared/corpus folder above the tests); skipped without one."""
    try:
        return corpus_lookup.corpus_dir()
    except FileNotFoundError as error:
        pytest.skip(str(error))


@pytest.fixture
def pavix_warnings(caplog):
    """The warnings of the package's logger so far, as they reach the root logger (pavix sets
    its logger up in no way, so they pass on to it)."""
    import logging

    caplog.set_level(logging.WARNING, logger="pavix")
    return lambda: [r.getMessage() for r in caplog.records if r.levelno == logging.WARNING]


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


# The installed catalogues are checked in this many parts, so that parallel test workers
# share them out; every part is decompiled once, by the worker its group runs on.
INSTALLED_CATALOGUE_PARTS = 32


@functools.cache
def installed_mo_files() -> tuple[Path, ...]:
    return tuple(sorted(Path("/usr/share/locale").glob("*/LC_MESSAGES/*.mo")))


def pytest_generate_tests(metafunc):
    if "installed_catalogues" in metafunc.fixturenames:
        parts = [
            pytest.param(n, id=f"part{n:02d}", marks=pytest.mark.xdist_group(f"catalogues{n:02d}"))
            for n in range(INSTALLED_CATALOGUE_PARTS)
        ]
        metafunc.parametrize("installed_catalogues", parts, indirect=True)


@pytest.fixture(scope="session")
def _decompiled_catalogues(tmp_path_factory) -> dict[int, list[Path]]:
    return {}


@pytest.fixture
def installed_catalogues(request, tmp_path_factory, _decompiled_catalogues) -> list[Path]:
    """One part of every compiled catalogue of the machine (gettext, coreutils, bash, ...)
    turned back into a UTF-8 PO file: thousands of real catalogues no one here wrote. The
    tests that take this fixture run once per part, and the parts together hold them all."""
    part = request.param
    if part in _decompiled_catalogues:
        return _decompiled_catalogues[part]
    if shutil.which("msgunfmt") is None:
        pytest.fail("msgunfmt is missing: scripts/apt-packages.txt installs gettext")
    sources = installed_mo_files()
    assert len(sources) > 100, "the gettext, coreutils and bash translations are expected"
    out = tmp_path_factory.mktemp(f"installed-catalogues-{part:02d}")
    numbered = list(enumerate(sources))[part::INSTALLED_CATALOGUE_PARTS]

    def decompile(numbered: tuple[int, Path]) -> Path:
        number, mo = numbered
        target = out / f"{number:05d}-{mo.parts[-3]}-{mo.stem}.po"
        po = subprocess.run(["msgunfmt", str(mo)], capture_output=True, check=True).stdout
        # The readers take UTF-8 only; catalogues in other charsets are converted first.
        done = subprocess.run(
            ["msgconv", "--force-po", "--to-code=UTF-8", "-o", str(target), "-"],
            input=po,
            capture_output=True,
            check=False,
        )
        assert done.returncode == 0, f"msgconv failed on {mo}"
        return target

    with ThreadPoolExecutor(max_workers=4) as pool:
        _decompiled_catalogues[part] = list(pool.map(decompile, numbered))
    return _decompiled_catalogues[part]
