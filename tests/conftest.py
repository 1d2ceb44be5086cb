import importlib.util
import shutil
import subprocess
import sys
import types
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

# The benchmarks and the tests find the corpus the same way.
_spec = importlib.util.spec_from_file_location(
    "_pavix_bench_corpus", Path(__file__).resolve().parents[1] / "bench" / "_corpus.py"
)
corpus_lookup = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(corpus_lookup)


@pytest.fixture(scope="session")
def corpus():
    """The shared corpus folder (po/, tmx/, xliff/); the test is skipped without one."""
    try:
        return corpus_lookup.corpus_dir()
    except FileNotFoundError as error:
        pytest.skip(str(error))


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


@pytest.fixture(scope="session")
def installed_catalogues(tmp_path_factory) -> list[Path]:
    """Every compiled catalogue of the machine (gettext, coreutils, bash, ...) turned back into
    a UTF-8 PO file: thousands of real catalogues no one here wrote, made once per run."""
    if shutil.which("msgunfmt") is None:
        pytest.fail("msgunfmt is missing: scripts/apt-packages.txt installs gettext")
    out = tmp_path_factory.mktemp("installed-catalogues")
    sources = sorted(Path("/usr/share/locale").glob("*/LC_MESSAGES/*.mo"))
    assert len(sources) > 100, "the gettext, coreutils and bash translations are expected"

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
        return list(pool.map(decompile, enumerate(sources)))
