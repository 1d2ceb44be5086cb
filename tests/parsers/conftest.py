import pytest
from unit_samples import ClosableSource, sample_units


@pytest.fixture
def units():
    return sample_units()


@pytest.fixture
def closable_source():
    return ClosableSource
