import pytest


@pytest.fixture
def catalogue(tmp_path):
    """Writes a catalogue (text as UTF-8, or bytes as they are) and returns its path as str."""
    count = 0

    def write(content: str | bytes, name: str | None = None) -> str:
        nonlocal count
        count += 1
        path = tmp_path / (name or f"c{count}.po")
        path.write_bytes(content.encode("utf-8") if isinstance(content, str) else content)
        return str(path)

    return write
