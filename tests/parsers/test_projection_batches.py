"""Units the placeholder step leaves alone, whole batches projected at once, and the lock."""

import itertools
import sys
import threading
import time

import pytest
from test_extraction_projection import SWITCHES, outcome, reference_projection
from unit_samples import bold_parts, broken_parts, sample_units

from pavix._reading.projection import _project_batch, _project_in_batches, _projection_options
from pavix.data.structure import Data, Tags
from pavix.parsers.projection import project_items
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

HTML = TagSyntax.HTML
ERROR = UnsupportedTagPolicy.ERROR


def record(native_syntax=HTML, **switches):
    """The projection record of the keywords and the native syntax, as the batch calls take
    them."""
    return _projection_options(**switches), native_syntax


def keywords(include_tags=False, tag_syntax=TagSyntax.NATIVE, native_syntax=HTML, **switches):
    return dict(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        native_syntax=native_syntax,
        unsupported_tags=ERROR,
        runtime_placeholders=switches.get("runtime_placeholders", True),
        inline_placeholders=switches.get("inline_placeholders", True),
        placeholder_syntaxes=switches.get("placeholder_syntaxes"),
    )


def tagged_without_placeholders():
    parts, tag_map = bold_parts("Click ", "here", "!")
    return Data("Click here!", tags=Tags(source_tag_map=tag_map, source_parts=parts))


# (unit, runtime_placeholders, inline_placeholders, whether the very pair comes out)
UNTOUCHED = [
    (lambda: Data("Fish & <chips>", target="Fisch"), True, True, True),
    (lambda: Data("a < b", target="x > y", tags=Tags()), True, True, True),
    (lambda: Data("Hello %s", target="Hallo %s"), False, True, True),
    (tagged_without_placeholders, True, False, True),
    (lambda: Data("Hello %s", target="Hallo %s"), True, True, False),
    (tagged_without_placeholders, True, True, False),
]


@pytest.mark.parametrize("make, runtime, inline, same", UNTOUCHED)
@pytest.mark.parametrize("batched", [False, True])
def test_a_unit_with_nothing_to_project_comes_out_as_itself(make, runtime, inline, same, batched):
    data = make()
    pair = ("u", data)
    options = keywords(runtime_placeholders=runtime, inline_placeholders=inline)
    got = (
        _project_batch([pair], *record(**options))
        if batched
        else list(project_items([pair], **options))
    )
    assert (got[0] is pair) == same
    assert (got[0][1] is data) == same
    assert got[0][1] == reference_projection(make(), **options)
    assert data == make()  # a projected unit is a new one; the one given is left alone


def mixed_pairs():
    """Pairs of every sample shape, in one list, each unit built afresh."""
    return [(name, unit) for name, unit in sample_units().items() if name != "target text none"]


@pytest.mark.parametrize("include_tags", [False, True])
@pytest.mark.parametrize("runtime, inline", SWITCHES)
@pytest.mark.parametrize("tag_syntax", [TagSyntax.NATIVE, TagSyntax.XLIFF_12, TagSyntax.IDML])
def test_a_batch_equals_the_pass_over_the_same_pairs(include_tags, runtime, inline, tag_syntax):
    options = keywords(
        include_tags, tag_syntax, runtime_placeholders=runtime, inline_placeholders=inline
    )
    assert _project_batch(mixed_pairs(), *record(**options)) == list(
        project_items(mixed_pairs(), **options)
    )


@pytest.mark.parametrize("include_tags", [False, True])
def test_a_long_batch_equals_the_pass_and_fails_where_it_fails(include_tags):
    def pairs(fail_at=None):
        made = [(f"{i}:{name}", unit) for i in range(400) for name, unit in mixed_pairs()]
        if fail_at is not None:
            made[fail_at] = ("bad", "not a unit")
        return made

    options = keywords(include_tags)
    assert _project_batch(pairs(), *record(**options)) == list(project_items(pairs(), **options))
    batched = pairs(fail_at=2500)
    with pytest.raises(TypeError, match="Data object expected"):
        _project_batch(batched, *record(**options))
    # Units before the failing pair were rendered in place when asked, as the pass hands
    # them out; the ones after it were not touched.
    passed = pairs(fail_at=2500)
    with pytest.raises(TypeError, match="Data object expected"):
        list(project_items(passed, **options))
    assert batched == passed


@pytest.mark.parametrize("count", [0, 5, 2800])
def test_batches_taken_from_an_iterator_equal_the_pass(count):
    def pairs():
        made = [(f"{i}:{name}", unit) for i in range(400) for name, unit in mixed_pairs()]
        return made[:count]

    options = keywords(True)
    got = _project_in_batches(iter(pairs()), *record(**options))
    assert list(got) == list(project_items(pairs(), **options))


def test_units_with_different_flags_in_one_batch_each_use_their_own():
    # More distinct flag lines than the projector keeps options for.
    lines = [None, "", "python-format", "c-format", "no-python-format"]
    lines += [f"python-format, x{i}" for i in range(40)] + [f"c-format, y{i}" for i in range(40)]

    def pairs():
        return [
            (str(i), Data("%s and {0}", extensions={} if line is None else {"flags": line}))
            for i, line in enumerate(lines * 2)
        ]

    expected = [(i, reference_projection(d, **keywords())) for i, d in pairs()]
    assert _project_batch(pairs(), *record(**keywords())) == expected
    assert list(project_items(pairs(), **keywords())) == expected


def rendering_failure():
    parts, tag_map = broken_parts()
    return ("broken", Data("x", tags=Tags(source_tag_map=tag_map, source_parts=parts)))


# Lists whose pairs fail in more than one way: the batch raises what the pass raises first.
FAILING = {
    "bad pair after a rendering failure": lambda: [rendering_failure(), ("u", "not a unit")],
    "bad pair after an engine error": lambda: [
        ("a", Data("%s")),
        ("b", sample_units()["target text none"]),
        "not a pair",
    ],
    "bad flags after a bad id": lambda: [
        ("a", Data("%s")),
        (1, Data("x")),
        ("b", Data("y", extensions={"flags": 3})),
    ],
    "bad syntaxes before a bad pair": lambda: [("a", Data("%s")), ("b", "not a unit")],
}


@pytest.mark.parametrize("name", sorted(FAILING))
@pytest.mark.parametrize("include_tags", [False, True])
def test_a_failing_batch_raises_the_error_of_the_pass(name, include_tags):
    syntaxes = ["no-such-syntax"] if name.startswith("bad syntaxes") else None
    options = keywords(include_tags, placeholder_syntaxes=syntaxes)
    expected = outcome(lambda: list(project_items(FAILING[name](), **options)))
    assert expected[0] != "unit"
    assert outcome(lambda: _project_batch(FAILING[name](), *record(**options))) == expected


def test_a_batch_with_all_switches_off_is_a_copy_of_the_list():
    items = [("a", Data("x")), "anything"]
    got = _project_batch(
        items, *record(**keywords(runtime_placeholders=False, inline_placeholders=False))
    )
    assert (
        got == items and got is not items and all(a is b for a, b in zip(got, items, strict=True))
    )


def test_a_batch_takes_a_list():
    with pytest.raises(TypeError, match="list"):
        _project_batch(iter([]), *record(**keywords()))


def test_other_threads_run_while_a_batch_is_projected():
    # Long texts with nothing to project: the batch's time goes to the engine's scan. With the
    # interpreter never forcing a switch, the other thread can run during the call only when
    # the call itself lets go of the lock.
    text = "Plain words and nothing else to find here. " * 2000
    pairs = [(str(i), Data(text, target=text)) for i in range(200)]
    inside, ran_inside, stop = threading.Event(), threading.Event(), threading.Event()

    def tick():
        while not stop.is_set():
            if inside.is_set():
                ran_inside.set()
            time.sleep(0.0005)

    ticker = threading.Thread(target=tick)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    ticker.start()
    try:
        for _attempt in range(50):
            inside.set()
            _project_batch(pairs, *record(**keywords()))
            inside.clear()
            if ran_inside.is_set():
                break
    finally:
        inside.clear()
        stop.set()
        sys.setswitchinterval(interval)
        ticker.join()
    assert ran_inside.is_set()


@pytest.mark.parametrize("names", list(itertools.combinations(["plain", "printf", "tagged"], 2)))
def test_a_unit_object_given_twice_in_a_batch_is_projected_for_each(names):
    shared = sample_units()[names[0]]
    pairs = [("a", shared), ("b", sample_units()[names[1]]), ("c", shared)]
    got = _project_batch(pairs, *record(**keywords()))
    assert got[0][1] == got[2][1] == reference_projection(sample_units()[names[0]], **keywords())
