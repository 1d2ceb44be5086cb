import ast
import enum
import importlib
import inspect
import pickle
import types
from fractions import Fraction

import pytest

from pavix._enumeration import enumeration
from pavix.compat import StrEnum
from pavix.data.structure import PluralCategory, TranslationStatus


def test_member_is_its_value_as_text():
    assert str(PluralCategory.ONE) == "one"
    assert f"{PluralCategory.FEW}" == "few"
    assert f"count: {PluralCategory.FEW:>5}" == "count:   few"
    assert TranslationStatus.NEW == "new"
    assert TranslationStatus.NEW + "!" == "new!"
    assert len(TranslationStatus.APPROVED) == len("approved")


def test_lookup_by_value_is_exact():
    assert TranslationStatus("approved") is TranslationStatus.APPROVED
    with pytest.raises(ValueError):
        TranslationStatus("Approved")
    with pytest.raises(ValueError):
        TranslationStatus("APPROVED")
    assert TranslationStatus["APPROVED"] is TranslationStatus.APPROVED


def test_member_and_value_are_interchangeable_keys():
    by_member = {TranslationStatus.DRAFT: 1}
    by_text = {"draft": 2}
    assert by_member["draft"] == 1
    assert by_text[TranslationStatus.DRAFT] == 2


def test_declaration_order():
    assert [m.value for m in TranslationStatus] == [
        "new",
        "draft",
        "translated",
        "reviewed",
        "approved",
        "rejected",
        "unknown",
    ]
    assert [m.value for m in PluralCategory] == [
        "generic",
        "zero",
        "one",
        "two",
        "few",
        "many",
        "other",
    ]


@pytest.mark.parametrize(
    ("value", "found"),
    [(3, "int"), (None, "None"), (Fraction(1, 2), "fractions.Fraction")],
)
def test_text_form_of_a_non_text_value_fails_in_the_package_format(value, found):
    class Odd(StrEnum):
        def __new__(cls, value):
            member = str.__new__(cls, "odd")
            member._value_ = value
            return member

        ODD = value

    with pytest.raises(TypeError, match=f"^str object expected; got {found}$"):
        str(Odd.ODD)


# ---- the enumeration builder -------------------------------------------------------------

_ENUMERATION_MODULES = (
    "pavix._formats._shared.office.options",
    "pavix._formats._shared.tabular",
    "pavix._formats.jsonl.writer",
    "pavix._formats.tmx.modes",
    "pavix._types.content",
    "pavix.data.interchange_types",
    "pavix.data.structure",
    "pavix.data.tag_types",
    "pavix.format_detection",
    "pavix.messages.message_format",
    "pavix.messages.plural_rules",
    "pavix.placeholders",
)


def _built_enumerations():
    """Every class of the modules above that the builder makes, found in their source."""
    found = []
    for module_name in _ENUMERATION_MODULES:
        module = importlib.import_module(module_name)
        for node in ast.parse(inspect.getsource(module)).body:
            if isinstance(node, ast.ClassDef) and any(
                isinstance(decorator, ast.Call) and ast.unparse(decorator.func) == "_enumeration"
                for decorator in node.decorator_list
            ):
                built = getattr(module, node.name)
                found.append(pytest.param(built, id=f"{module_name}.{node.name}"))
    return found


def _declared(enumeration_class):
    """The same enumeration made by the interpreter's own class statement."""
    base = enumeration_class.__bases__[0]
    own = vars(enumeration_class)

    def body(namespace):
        namespace["__module__"] = own["__module__"]
        namespace["__qualname__"] = enumeration_class.__qualname__
        if own["__doc__"] is not None:
            namespace["__doc__"] = own["__doc__"]
        for member in enumeration_class:
            namespace[member.name] = member.value

    return types.new_class(enumeration_class.__name__, (base,), exec_body=body)


def _assert_same_enumeration(built, declared):
    assert type(built) is type(declared) and built.__bases__ == declared.__bases__
    assert built.__qualname__ == declared.__qualname__
    assert list(vars(built)) == list(vars(declared))
    for key, expected in vars(declared).items():
        found = vars(built)[key]
        if isinstance(expected, declared):
            assert type(found) is built and str.__eq__(found, expected)
            assert {k: v for k, v in vars(found).items() if k != "__objclass__"} == {
                k: v for k, v in vars(expected).items() if k != "__objclass__"
            }
            assert found.__objclass__ is built
        elif key in ("_member_map_", "_value2member_map_"):
            assert {k: (m.name, m.value) for k, m in found.items()} == {
                k: (m.name, m.value) for k, m in expected.items()
            }
        else:
            assert found == expected, key
    enum._test_simple_enum(declared, built)


@pytest.mark.parametrize("built", _built_enumerations())
def test_each_enumeration_is_the_class_its_declaration_makes(built):
    _assert_same_enumeration(built, _declared(built))
    first = next(iter(built))
    assert built(first.value) is first and built[first.name] is first
    assert pickle.loads(pickle.dumps(first)) is first
    assert isinstance(first, (built, enum.Enum, str))


def test_the_builder_keeps_docstrings_methods_and_a_library_base():
    @enumeration(enum.StrEnum)
    class Size:
        """How big."""

        SMALL = "small"
        LARGE = "large"

        def shout(self):
            return self.value.upper()

    class DeclaredSize(enum.StrEnum):
        """How big."""

        SMALL = "small"
        LARGE = "large"

        def shout(self):
            return self.value.upper()

    DeclaredSize.__name__ = DeclaredSize.__qualname__ = "Size"
    assert list(vars(Size)) == list(vars(DeclaredSize))
    assert list(Size.__members__) == ["SMALL", "LARGE"] and Size.LARGE.shout() == "LARGE"
    assert (str(Size.SMALL), format(Size.SMALL), repr(Size.SMALL)) == (
        "small",
        "small",
        "<Size.SMALL: 'small'>",
    )
    with pytest.raises(ValueError):
        Size("medium")
    with pytest.raises(AttributeError):
        Size.SMALL = "tiny"
