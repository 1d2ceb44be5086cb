"""Fuzzes the inline-content entry points of ``pavix.types.content``.

    python fuzz/content.py --minutes N

Legacy part lists and tag maps (well formed, odd, or holding values whose hooks empty the
list or the map while the native side reads them) go through ``segment_from_legacy`` and
``legacy_parts_match_text``; segments of odd codes are validated, read as plain text and
rendered in every syntax and policy, eagerly and piece by piece while the segment changes.
"""

import sys

from _driver import run
from _hostile import HookStr, hooks, hostile_values, texts
from hypothesis import strategies as st

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData, TieType
from pavix.types.content import (
    InlineCode,
    InlineCodeKind,
    InlineSemantic,
    NativeCode,
    Segment,
    TagAttribute,
    TagSyntax,
    UnsupportedTagPolicy,
    iter_rendered,
    legacy_parts_match_text,
    render_segment,
    segment_from_legacy,
)

TOKEN = "pavix.placeholder.token"


def builds(cls, *args, **kwargs):
    """Like st.builds, but values the class refuses give a blank record instead."""

    def make(drawn):
        positional, keywords = drawn
        try:
            return cls(*positional, **keywords)
        except Exception:
            return cls.__new__(cls)

    return st.tuples(st.tuples(*args), st.fixed_dictionaries(kwargs)).map(make)


odd = hostile_values()
refs = st.one_of(
    st.sampled_from(["1", "2", "3", "p", ""]), texts, st.sampled_from(["1", "2"]).map(HookStr)
)
syntaxes = st.one_of(st.sampled_from(list(TagSyntax)), odd)
policies = st.one_of(st.sampled_from(list(UnsupportedTagPolicy)), odd)
attribute_maps = st.dictionaries(
    st.one_of(
        st.sampled_from([TOKEN, "equiv-text", "href", "id", "ctype", "src"]),
        texts,
        texts.map(HookStr),
    ),
    st.one_of(texts, odd),
    max_size=4,
)
tie_data = builds(
    TieData,
    refs,
    st.sampled_from(list(TieType)),
    attributes=attribute_maps,
    attribute_data=texts,
    position=st.integers(-3, 3),
    order=st.integers(-3, 3),
    pair_id=st.one_of(st.none(), refs),
    original_name=st.one_of(st.none(), texts),
    original_text=st.one_of(st.none(), texts),
)
parts = st.lists(st.one_of(builds(TextPart, texts), builds(CodePart, refs), odd), max_size=8)
tag_maps = st.one_of(st.dictionaries(refs, st.one_of(tie_data, odd), max_size=5), st.none(), odd)


def _text_of(part_list, tag_map):
    # The text the parts most likely stand for, so conversion gets past its first check.
    pieces = []
    for part in part_list:
        if isinstance(part, TextPart):
            pieces.append(part.value)
        elif isinstance(part, CodePart) and isinstance(tag_map, dict):
            entry = tag_map.get(str.__str__(part.ref)) if isinstance(part.ref, str) else None
            if isinstance(entry, TieData):
                token = entry.attributes.get(TOKEN)
                pieces.append(token if isinstance(token, str) else "")
    return "".join(pieces)


def _install_strike(strike, part_list, tag_map):
    hooks.actions = []
    if strike == 1 and isinstance(part_list, list):
        hooks.actions.append(part_list.clear)
    elif strike == 2 and isinstance(tag_map, dict):
        hooks.actions.append(tag_map.clear)
    elif strike == 3:
        hooks.actions.append(
            lambda: part_list.extend([TextPart("x")] * 64) if isinstance(part_list, list) else None
        )


def from_legacy(part_list, tag_map, text_choice, syntax, strike):
    text = _text_of(part_list, tag_map) if text_choice is None else text_choice
    _install_strike(strike, part_list, tag_map)
    try:
        segment = segment_from_legacy(text, part_list, tag_map, syntax=syntax)
    except (SystemError, AssertionError):
        raise
    except Exception:
        return
    hooks.actions = []
    render_everywhere(segment)


def match_text(part_list, tag_map, text_choice, strike):
    text = _text_of(part_list, tag_map) if text_choice is None else text_choice
    _install_strike(strike, part_list, tag_map)
    result = legacy_parts_match_text(text, part_list, tag_map)
    assert isinstance(result, bool)


def render_everywhere(segment, policy=UnsupportedTagPolicy.PLACEHOLDER):
    for call in (lambda s: s.validate(), lambda s: s.plain_text):
        try:
            call(segment)
        except (SystemError, AssertionError):
            raise
        except Exception:
            pass
    for syntax in TagSyntax:
        for native in (TagSyntax.HTML, syntax):
            try:
                whole = render_segment(
                    segment, syntax, native_syntax=native, unsupported_tags=policy
                )
                pieces = "".join(
                    iter_rendered(segment, syntax, native_syntax=native, unsupported_tags=policy)
                )
            except (SystemError, AssertionError):
                raise
            except Exception:
                continue
            assert whole == pieces, (whole, pieces)


native_codes = builds(
    NativeCode,
    st.one_of(st.sampled_from(list(TagSyntax)), odd),
    st.one_of(st.sampled_from(["a", "b", "br", "img", "script", "x:y", "", "1a"]), texts, odd),
    st.one_of(st.none(), texts, odd),
    st.one_of(
        st.lists(builds(TagAttribute, st.one_of(st.none(), texts), texts, texts), max_size=3).map(
            tuple
        ),
        odd,
    ),
    st.one_of(st.none(), texts, odd),
    st.one_of(st.none(), texts, odd),
)
inline_codes = builds(
    InlineCode,
    refs,
    st.one_of(st.sampled_from(list(InlineCodeKind)), odd),
    st.one_of(st.sampled_from(list(InlineSemantic)), odd),
    st.one_of(st.none(), refs, odd),
    st.one_of(st.none(), refs),
    st.one_of(st.integers(-2, 50), odd),
    st.one_of(st.integers(-2, 50), odd),
    native_codes,
)
segments = builds(
    Segment,
    parts,
    st.one_of(st.dictionaries(refs, st.one_of(inline_codes, odd), max_size=5), odd),
)


def render(segment, syntax, native, policy):
    try:
        render_segment(segment, syntax, native_syntax=native, unsupported_tags=policy)
    except (SystemError, AssertionError):
        raise
    except Exception:
        pass
    render_everywhere(segment, policy)


def render_while_changing(segment, syntax, native, policy, steps, change):
    """Reads the lazy rendering while the segment's parts and codes change under it."""
    try:
        pieces = iter_rendered(segment, syntax, native_syntax=native, unsupported_tags=policy)
    except (SystemError, AssertionError):
        raise
    except Exception:
        return
    for step in range(steps):
        if step == 1:
            if change == 0:
                segment.parts.clear()
            elif change == 1:
                segment.codes.clear()
            elif change == 2:
                segment.parts = []
            else:
                segment.codes = {}
        try:
            next(pieces)
        except StopIteration:
            return
        except (SystemError, AssertionError):
            raise
        except Exception:
            return


PROPERTIES = {
    "from_legacy": (
        (parts, tag_maps, st.one_of(st.none(), texts), syntaxes, st.integers(0, 3)),
        from_legacy,
    ),
    "match_text": ((parts, tag_maps, st.one_of(st.none(), texts), st.integers(0, 3)), match_text),
    "render": ((segments, syntaxes, syntaxes, policies), render),
    "render_while_changing": (
        (
            segments,
            st.sampled_from(list(TagSyntax)),
            st.sampled_from(list(TagSyntax)),
            st.sampled_from(list(UnsupportedTagPolicy)),
            st.integers(0, 10),
            st.integers(0, 3),
        ),
        render_while_changing,
    ),
}

if __name__ == "__main__":
    sys.exit(run(PROPERTIES, description=__doc__))
