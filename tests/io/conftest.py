import pytest
from dump_documents import full_document


@pytest.fixture
def document():
    return full_document()
