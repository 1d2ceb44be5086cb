import pytest

from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    Meta,
    Plural,
    TargetData,
    TranslationStatus,
)


@pytest.fixture
def document():
    """Four units: a translated one with a German target and a note, a plural, one with a
    usage count, and one whose only translation is in the legacy target."""
    return BaseStructure(
        source_locale="en",
        target_locale=None,
        data={
            "open": Data(
                source="Open",
                targets={"de": TargetData(text="Öffnen", status=TranslationStatus.TRANSLATED)},
                status=TranslationStatus.TRANSLATED,
                comments=[Comment(context="menu"), Comment(context="verb")],
                extensions={"tags": ["ui", "menu"]},
            ),
            "files": Data(source="%d file", plural=Plural(variant="one", count=1)),
            "close": Data(source="Close", meta=Meta(usage_count=3)),
            "save": Data(source="Save", target="Speichern"),
        },
        target_locales=("de",),
    )
