"""Batches of the parallel projection: the size estimate of a pair is the sum of the sizes
sys.getsizeof reports over the counted fields, and batches are cut by count and estimate."""

import ctypes
import sys
import types

import pytest
from tmx_files import CAT_HEADER, cat_tool_unit, write_tmx

from pavix.data.structure import (
    AdjacentContext,
    CodePart,
    Comment,
    Data,
    Plural,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
)
from pavix.data.tag_types import TieData, TieType
from pavix.parsers.tmx import parallel
from pavix.parsers.tmx.extraction import TmxExtractor
from pavix.parsers.tmx.parallel import TmxParallelOptions


def texts(*values):
    return sum(sys.getsizeof(value) for value in values if value is not None)


def text_map(mapping):
    return sum(texts(key, value) for key, value in mapping.items())


def with_extensions(record):
    return sys.getsizeof(record.extensions) + text_map(record.extensions)


def tie_map(mapping):
    size = sys.getsizeof(mapping)
    for reference, tie in mapping.items():
        size += sys.getsizeof(tie) + sys.getsizeof(tie.attributes) + text_map(tie.attributes)
        size += texts(reference, tie.id, tie.attribute_data, tie.pair_id, tie.original_name,
                      tie.original_text)  # fmt: skip
    return size


def parts(values):
    size = sys.getsizeof(values)
    for part in values:
        text = getattr(part, "value", None)
        if text is None:
            text = getattr(part, "ref", None)
        size += sys.getsizeof(part) + texts(text)
    return size


def oracle(item):
    """The documented estimate, term by term."""
    unit_id, data = item
    size = sys.getsizeof(data) + texts(unit_id, data.source, data.target)
    size += with_extensions(data) + sys.getsizeof(data.targets)
    for locale, target in data.targets.items():
        size += sys.getsizeof(target) + texts(locale, target.text) + with_extensions(target)
        if target.tags is not None:
            size += sys.getsizeof(target.tags) + tie_map(target.tags.tag_map)
            size += parts(target.tags.parts)
    if data.tags is not None:
        tags = data.tags
        size += sys.getsizeof(tags) + tie_map(tags.source_tag_map) + tie_map(tags.target_tag_map)
        size += parts(tags.source_parts) + parts(tags.target_parts)
    if data.plural is not None:
        size += sys.getsizeof(data.plural) + texts(data.plural.variant)
        size += with_extensions(data.plural)
    size += sys.getsizeof(data.comments)
    for comment in data.comments:
        size += sys.getsizeof(comment) + texts(comment.context, comment.timestamp,
                                               comment.context_key)  # fmt: skip
        size += with_extensions(comment)
    for context in (data.previous_context, data.next_context):
        if context is not None:
            size += sys.getsizeof(context) + texts(context.unit_id, context.source, context.target)
            size += with_extensions(context)
    return size


def utf8_cached(text):
    """The same characters in a new str whose UTF-8 form the interpreter has cached."""
    copy = "".join([text[:1], text[1:]])
    ctypes.pythonapi.PyUnicode_AsUTF8.restype = ctypes.c_char_p
    ctypes.pythonapi.PyUnicode_AsUTF8(ctypes.py_object(copy))
    return copy


def tie(n):
    return TieData(id=str(n), type=TieType.B_OPEN, attributes={"x": str(n), "ctype": "bold"},
                   attribute_data='x="1"', pair_id="p", original_name="bpt",
                   original_text="<b>")  # fmt: skip


def full_unit(text):
    spare = []  # a list with spare room: its size counts what it has allocated
    for n in range(5):
        spare.append(TextPart(value=text * n))
    spare.append(CodePart(ref="1"))
    return (
        "u-" + text,
        Data(
            source=text,
            target=utf8_cached(text + "!"),
            targets={
                "de": TargetData(text=text * 3, extensions={"k": text}),
                "fr": TargetData(text=None),
                "it": TargetData(text="t", tags=TargetTags(tag_map={"1": tie(1)}, parts=spare)),
            },
            plural=Plural(variant="many " + text, extensions={"gettext_index": "1"}),
            tags=Tags(
                source_tag_map={"1": tie(1), "2": tie(2)},
                target_tag_map={},
                source_parts=[TextPart(value=text), CodePart(ref="1")],
                target_parts=[],
            ),
            comments=[
                Comment(context=text, timestamp="2024", context_key="k", extensions={"a": "b"}),
                Comment(context=""),
            ],
            previous_context=AdjacentContext(unit_id="p", source=text, target=None),
            next_context=AdjacentContext(source=None, extensions={str(n): "v" for n in range(9)}),
            extensions={f"key{n}": text * n for n in range(12)},
        ),
    )


# ASCII, Latin-1, two-byte and four-byte characters: each str layout the interpreter makes.
TEXTS = ["", "a", "plain ascii text", "Öffne die Datei", "文件已保存", "emoji \U0001f600 here"]


@pytest.mark.parametrize("text", TEXTS)
def test_estimate_of_every_counted_field(text):
    item = full_unit(text)
    assert parallel._estimated_item_bytes(item) == oracle(item)


def test_estimate_of_read_units(tmp_path):
    body = "".join(cat_tool_unit(n, "Öffne" if n % 2 else "Open") for n in range(40))
    items = list(TmxExtractor(write_tmx(tmp_path, body, CAT_HEADER))._extract())
    assert [parallel._estimated_item_bytes(item) for item in items] == list(map(oracle, items))


class Sized:
    """An object of a class whose size is not fixed: it says its own."""

    def __init__(self, size):
        self.size = size

    def __sizeof__(self):
        return self.size


class SlottedSized:
    """Like Sized, in a class whose instances have no dict."""

    __slots__ = ("size", "value")

    def __init__(self, size):
        self.size = size
        self.value = None

    def __sizeof__(self):
        return self.size


class ItemsOfTheirOwn(dict):
    def items(self):
        return [("own", "items")]


def duck_unit(extensions_size, part_size):
    parts_list = [types.SimpleNamespace(value=None, ref="r"), types.SimpleNamespace(), Sized(7)]
    parts_list += [SlottedSized(part_size), SlottedSized(part_size * 3)]
    parts_list[2].value = "v" * part_size
    data = types.SimpleNamespace(
        source="s", target=None, targets={}, tags=None, plural=None, comments=(),
        previous_context=None, next_context=None, extensions=Sized(extensions_size),
    )  # fmt: skip
    data.extensions.items = lambda: [("k", "v")]
    data.tags = types.SimpleNamespace(
        source_tag_map={}, target_tag_map={}, source_parts=parts_list, target_parts=()
    )
    data.targets = {"de": types.SimpleNamespace(text="t", tags=None, extensions=ItemsOfTheirOwn())}
    return ("d", data)


def test_objects_that_report_their_own_size():
    # Two instances of one class with different sizes, a mapping that is not a dict, parts
    # without either attribute, and sequences that are not lists.
    for size in (100, 5000):
        item = duck_unit(size, size // 10)
        assert parallel._estimated_item_bytes(item) == oracle(item)


def test_a_class_that_gains_its_own_size_is_asked():
    class Part:
        value = "text"

    item = ("p", Data(source="s", tags=Tags(source_parts=[Part()])))
    before = parallel._estimated_item_bytes(item)
    Part.__sizeof__ = lambda self: 4096
    assert parallel._estimated_item_bytes(item) == oracle(item) > before + 4000


def test_many_classes_of_fixed_size():
    classes = [type(f"Part{n}", (), {"value": "v" * n}) for n in range(80)]
    item = ("p", Data(source="s", tags=Tags(source_parts=[cls() for cls in classes])))
    assert parallel._estimated_item_bytes(item) == oracle(item)


def item_of_size(unit_id, size):
    """A pair whose estimate is exactly `size`, padded through its source text."""
    item = (unit_id, Data(source=""))
    padding = size - parallel._estimated_item_bytes(item)
    return (unit_id, Data(source="x" * padding))


@pytest.mark.parametrize(
    ("sizes", "batch_units", "expected"),
    [
        # a batch closes at the count, and at the estimate reached exactly
        ([300] * 5, 2, [2, 2, 1]),
        ([500, 524, 100], 10, [2, 1]),
        # a pair that would take the batch past the limit starts the next one
        ([500, 525, 100], 10, [1, 2]),
        # a pair larger than the limit is a batch of its own, after the one before it
        ([100, 3000, 100, 100], 10, [1, 1, 2]),
        ([3000], 10, [1]),
        ([], 10, []),
    ],
)
def test_batches_by_count_and_estimate(sizes, batch_units, expected):
    items = [item_of_size(f"u{n}", size) for n, size in enumerate(sizes)]
    options = TmxParallelOptions(batch_units=batch_units, batch_bytes=1024)
    batches = list(parallel._iter_batches(iter(items), options))
    assert [len(batch) for batch in batches] == expected
    assert [pair for batch in batches for pair in batch] == items


def test_an_error_of_the_source_ends_the_batches_at_once():
    def source():
        yield item_of_size("a", 200)
        yield item_of_size("b", 200)
        raise OSError("read failed")

    batches = parallel._iter_batches(source(), TmxParallelOptions(batch_units=3))
    with pytest.raises(OSError, match="read failed"):
        next(batches)
    with pytest.raises(StopIteration):
        next(batches)


def test_a_pair_that_is_not_a_pair_is_refused_and_ends_the_batches():
    with pytest.raises(TypeError, match="tuple"):
        parallel._estimated_item_bytes(("only one",))
    items = iter([item_of_size("a", 200), ("only one",), item_of_size("b", 200)])
    batches = parallel._iter_batches(items, TmxParallelOptions())
    with pytest.raises(TypeError, match="tuple"):
        next(batches)
    with pytest.raises(StopIteration):
        next(batches)


def test_a_source_cannot_ask_for_a_batch_while_one_is_filled():
    def source():
        yield item_of_size("a", 200)
        next(batches)

    batches = parallel._iter_batches(source(), TmxParallelOptions())
    with pytest.raises(ValueError, match="^batch iterator already executing$"):
        next(batches)
