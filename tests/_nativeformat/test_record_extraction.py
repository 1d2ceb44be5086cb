"""Reading units into native records: attributes by name, the value rules and their errors."""

from types import SimpleNamespace

import pytest

from pavix import _nativeformat as native
from pavix.data.structure import (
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


def plain(record, **changes):
    """`record` as an object of no data-model class, with `changes` applied."""
    fields = {name: getattr(record, name) for name in type(record).__dataclass_fields__}
    return SimpleNamespace(**{**fields, **changes})


def unit(**changes):
    return plain(Data("s"), **changes)


def with_tie(**changes):
    return unit(tags=Tags({"k": plain(TieData("t", TieType.B_OPEN), **changes)}))


def with_target(**changes):
    return unit(targets={"de": plain(TargetData("x"), **changes)})


def with_plural(**changes):
    return unit(plural=plain(Plural("v"), **changes))


def with_comment(**changes):
    return unit(comments=[plain(Comment("note"), **changes)])


def with_tags(**changes):
    return unit(tags=plain(Tags(), **changes))


def read(value):
    return native._RecordBatch.from_units([value]).to_units()[0]


@pytest.mark.parametrize(
    ("value", "error", "message"),
    [
        # Closed vocabularies quote the text they refuse.
        (with_tie(type="bogus"), ValueError, '^invalid tie type: "bogus"$'),
        (with_tie(type="br"), ValueError, '^invalid tie type: "br"$'),
        (with_tie(type='q"\\\t\n\r\0'), ValueError, r'^invalid tie type: "q\\"\\\\\\t\\n\\r\\0"$'),
        (with_tie(type="\x07"), ValueError, r'^invalid tie type: "\\u\{7\}"$'),
        (with_tie(type="é'"), ValueError, '^invalid tie type: "é\'"$'),
        # A combining mark is shown by its code point, never attached to the quote.
        (with_tie(type="a\u0301"), ValueError, r'^invalid tie type: "a\\u\{301\}"$'),
        (with_tie(type="\ud800"), UnicodeEncodeError, None),
        (unit(status="Translated"), ValueError, '^invalid translation status: "Translated"$'),
        (with_target(status="fuzzy"), ValueError, '^invalid translation status: "fuzzy"$'),
        (with_plural(category="Few"), ValueError, '^invalid plural category: "Few"$'),
        # Dict-valued attributes name themselves.
        (with_tie(attributes=[("a", "b")]), ValueError, "^attributes must be a dict$"),
        (unit(targets=None), ValueError, "^targets must be a dict$"),
        (unit(extensions=[]), ValueError, "^extensions must be a dict$"),
        (with_tags(source_tag_map=[]), ValueError, "^source_tag_map must be a dict$"),
        (with_tags(target_tag_map=()), ValueError, "^target_tag_map must be a dict$"),
        (
            with_target(tags=SimpleNamespace(tag_map=(), parts=[])),
            ValueError,
            "^tag_map must be a dict$",
        ),
        (with_plural(extensions=None), ValueError, "^extensions must be a dict$"),
        (
            with_comment(origin=plain(Origin(), extensions=None)),
            ValueError,
            "^extensions must be a dict$",
        ),
        # Integers: the interpreter's own errors outside the signed 64-bit range.
        (with_tie(position=2**63), OverflowError, None),
        (with_tie(order=-(2**63) - 1), OverflowError, None),
        (with_plural(count=2**63), OverflowError, None),
        (unit(meta=plain(Meta(), usage_count=2**64)), OverflowError, None),
        (with_tie(position="1"), TypeError, None),
        (with_tie(position=1.0), TypeError, None),
        # Lone surrogates have no UTF-8 form.
        (unit(source="\ud800"), UnicodeEncodeError, None),
        (unit(extensions={"k\udfff": "v"}), UnicodeEncodeError, None),
        (with_tie(attribute_data="\udc80"), UnicodeEncodeError, None),
        (with_target(text="x\ud800y"), UnicodeEncodeError, None),
        # Texts must be str; None is no text.
        (unit(source=None), TypeError, "^str object expected; got None$"),
        (unit(extensions={"k": 1}), TypeError, '^str object expected for extension "k"; got int$'),
        (unit(targets={1: TargetData()}), TypeError, "^str object expected; got int$"),
        (unit(status=None), TypeError, "str"),
        (with_comment(context=None), TypeError, "str"),
        # Missing attributes and objects that are not what they should be.
        (unit(meta=None), AttributeError, "usage_count"),
        (unit(comments=None), TypeError, "not iterable"),
        (unit(targets={"de": SimpleNamespace(text="x")}), AttributeError, "status"),
        (with_target(meta=None), AttributeError, "usage_count"),
        (
            with_comment(origin=SimpleNamespace(system=None, project=None)),
            AttributeError,
            "creator_id",
        ),
        (
            with_tags(target_parts=["plain string"]),
            ValueError,
            "^segment part must be a TextPart or CodePart$",
        ),
        # The first attribute in field order decides.
        (unit(source=1, status="bogus"), TypeError, "str"),
        (unit(targets=None, extensions=None), ValueError, "^targets must be a dict$"),
        (
            with_tags(source_tag_map=[], target_parts=[object()]),
            ValueError,
            "^source_tag_map must be a dict$",
        ),
    ],
)
def test_unreadable_values_raise_their_error(value, error, message):
    with pytest.raises(error, match=message):
        native._RecordBatch.from_units([value])


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        # Look-alike objects read like the classes they mimic.
        (unit(), Data("s")),
        # "unknown" and UNKNOWN are no status; enumeration members read as their value.
        (unit(status="unknown"), Data("s")),
        (unit(status="approved"), Data("s", status=TranslationStatus.APPROVED)),
        (with_plural(category="few"), Data("s", plural=Plural("v", None, PluralCategory.FEW))),
        # Integers through the integer protocol.
        (
            with_tie(position=True),
            Data("s", tags=Tags({"k": TieData("t", TieType.B_OPEN, {}, "", 1)})),
        ),
        (with_plural(count=True), Data("s", plural=Plural("v", 1))),
        # Any iterable of comments or parts.
        (
            unit(comments=(Comment("a"), Comment("b"))),
            Data("s", comments=[Comment("a"), Comment("b")]),
        ),
        (unit(comments=iter([Comment("a")])), Data("s", comments=[Comment("a")])),
        (
            with_tags(source_parts=(p for p in [TextPart("a"), CodePart("b")])),
            Data("s", tags=Tags({}, {}, [TextPart("a"), CodePart("b")], [])),
        ),
        # A part carrying both attributes is a text part.
        (
            with_tags(target_parts=[SimpleNamespace(value="v", ref="r")]),
            Data("s", tags=Tags({}, {}, [], [TextPart("v")])),
        ),
        # Dict subclasses are dicts.
        (
            unit(extensions=type("Ordered", (dict,), {})(b="1", a="2")),
            Data("s", extensions={"b": "1", "a": "2"}),
        ),
        (
            with_target(tags=TargetTags({"c": TieData("c", TieType.BR)}, [CodePart("c")])),
            Data(
                "s",
                targets={
                    "de": TargetData(
                        "x", tags=TargetTags({"c": TieData("c", TieType.BR)}, [CodePart("c")])
                    )
                },
            ),
        ),
    ],
)
def test_accepted_values_read_as_their_record(value, expected):
    assert read(value) == expected


def test_a_property_that_raises_passes_its_error_through():
    class Exploding(SimpleNamespace):
        @property
        def target(self):
            raise LookupError("from the property")

    exploding = Exploding(**vars(unit()))
    with pytest.raises(LookupError, match="from the property"):
        native._RecordBatch.from_units([exploding])


def test_a_targets_dict_that_changes_while_read_stops_the_read():
    targets = {}

    class Growing(SimpleNamespace):
        @property
        def text(self):
            targets["other"] = TargetData()
            return "x"

    targets["de"] = Growing(**vars(plain(TargetData())))
    with pytest.raises(RuntimeError, match="^dictionary changed size during iteration$"):
        native._RecordBatch.from_units([unit(targets=targets)])
