import json

import pytest


@pytest.fixture
def write_json(tmp_path):
    """Writes a text (or an object, dumped) to a fresh file and returns its path as a str."""
    counter = iter(range(1_000_000))

    def write(content, name=None, encoding="utf-8"):
        path = tmp_path / (name or f"file{next(counter)}.json")
        text = content if isinstance(content, str) else json.dumps(content, ensure_ascii=False)
        path.write_text(text, encoding=encoding)
        return str(path)

    return write
