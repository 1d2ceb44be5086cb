"""Small documents for the translation-memory tests."""

from pavix.data.structure import BaseStructure, Comment, Data, Meta, Origin


def unit(source, target=None, **fields):
    return Data(source=source, target=target, **fields)


def document(units, source_locale="en", target_locale="de"):
    """A BaseStructure of (key, Data) pairs, or of (key, source, target) triples."""
    data = {}
    for entry in units:
        key, rest = entry[0], entry[1:]
        data[key] = rest[0] if isinstance(rest[0], Data) else unit(*rest)
    return BaseStructure(source_locale=source_locale, target_locale=target_locale, data=data)


def commented(text, project=None):
    return Comment(
        context=text,
        timestamp=None,
        origin=Origin(system="tm-test", project=project, creator_id=None),
        context_key=None,
        extensions={},
    )


def meta(usage_count=None):
    return Meta(usage_count=usage_count)
