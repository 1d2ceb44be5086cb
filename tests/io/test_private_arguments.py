"""Private native functions take only the objects the package hands them: anything else is a
TypeError before any work, and a number is never taken for a descriptor to read or close."""

import os

import pytest
from pavix.pavixcore import exporters_xlsx
from pavix.pavixcore import io as native_io
from pavix.pavixcore import parsers as native_parsers


@pytest.fixture
def descriptor(tmp_path):
    dump = tmp_path / "dump.json"
    dump.write_text('{"source_locale": "en", "data": {"a": {"source": "s"}}}')
    fd = os.open(dump, os.O_RDONLY)
    yield fd
    os.close(fd)


@pytest.mark.parametrize(
    "call",
    [
        lambda fd: native_io.read_dump_metadata(fd),
        lambda fd: native_io.iter_dump_units(fd, 1),
        lambda fd: native_io.iter_dump_units(fd, None),
    ],
    ids=["read_dump_metadata", "iter_dump_units", "iter_dump_units-none"],
)
def test_a_descriptor_number_is_no_dump_path(descriptor, call):
    with pytest.raises(TypeError, match="os.PathLike object, not int"):
        list(call(descriptor))
    assert os.lseek(descriptor, 0, os.SEEK_CUR) == 0, "nothing was read"
    os.fstat(descriptor)  # still open: the call neither took nor closed it


@pytest.mark.parametrize("bridge", [object(), 1, None, "bridge", native_io])
def test_next_item_checks_the_type_before_reading_the_object(bridge):
    with pytest.raises(TypeError, match="AsyncExtractionBridge object expected"):
        native_parsers.next_item(bridge)


@pytest.mark.parametrize("output", [object(), 3, None, b"/tmp/x"])
@pytest.mark.parametrize("name", ["sync_output", "publish_output", "discard_output"])
def test_output_steps_take_only_an_output_file(name, output):
    with pytest.raises(TypeError):
        getattr(native_io, name)(output)


@pytest.mark.parametrize("output", [object(), b"/tmp/x", 2.0])
def test_a_writer_takes_only_an_output_file_or_a_descriptor(output):
    taken = []

    def items():
        taken.append(True)
        yield from ()

    with pytest.raises(TypeError, match="OutputFile or int object expected; got "):
        exporters_xlsx.write_units(output, [], object(), [], False, None, items(), None)
    assert taken == [], "nothing was read before the check"
