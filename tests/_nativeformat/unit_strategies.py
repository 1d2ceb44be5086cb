"""Hypothesis strategies for whole units: every field of Data and of what it holds."""

from hypothesis import strategies as st

from pavix.data.structure import (
    AdjacentContext,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType

texts = st.text(max_size=12)
optional_texts = st.none() | texts
int64 = st.integers(min_value=-(2**63), max_value=2**63 - 1)
optional_int64 = st.none() | int64
extensions = st.dictionaries(texts, texts, max_size=3)

metas = st.builds(
    Meta,
    optional_int64,
    optional_texts,
    optional_texts,
    optional_texts,
    optional_texts,
    optional_int64,
    optional_int64,
    extensions,
)
plurals = st.builds(
    Plural, texts, optional_int64, st.none() | st.sampled_from(PluralCategory), extensions
)
origins = st.builds(Origin, optional_texts, optional_texts, optional_texts, extensions)
comments = st.lists(
    st.builds(Comment, texts, optional_texts, st.none() | origins, optional_texts, extensions),
    max_size=2,
)
contexts = st.none() | st.builds(
    AdjacentContext, optional_texts, optional_texts, optional_texts, extensions
)
statuses = st.sampled_from(TranslationStatus)
ties = st.builds(
    TieData,
    texts,
    st.sampled_from(TieType),
    extensions,
    texts,
    int64,
    int64,
    optional_texts,
    optional_texts,
    optional_texts,
)
tag_maps = st.dictionaries(texts, ties, max_size=3)
parts = st.lists(st.builds(TextPart, texts) | st.builds(CodePart, texts), max_size=3)
tags = st.builds(Tags, tag_maps, tag_maps, parts, parts)
target_data = st.builds(
    TargetData,
    optional_texts,
    statuses,
    st.none() | st.builds(TargetTags, tag_maps, parts),
    st.none() | plurals,
    metas,
    comments,
    extensions,
)
units = st.builds(
    Data,
    texts,
    optional_texts,
    st.dictionaries(texts, target_data, max_size=3),
    st.none() | plurals,
    st.none() | tags,
    metas,
    statuses,
    comments,
    contexts,
    contexts,
    extensions,
)


def shape(value):
    """Everything an equality check can miss: classes, dict order and every nested field."""
    fields = getattr(type(value), "__dataclass_fields__", None)
    if fields is not None:
        return (type(value), tuple(shape(getattr(value, name)) for name in fields))
    if isinstance(value, dict):
        return (dict, tuple((key, shape(item)) for key, item in value.items()))
    if isinstance(value, list):
        return (list, tuple(shape(item) for item in value))
    if isinstance(value, tuple):
        return (tuple, tuple(shape(item) for item in value))
    return (type(value), value)
