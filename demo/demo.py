"""Builds a small document, round-trips it through pickle and prints it."""

import pickle

from pavix.data.structure import BaseStructure, Data, TargetData, TranslationStatus


def main() -> None:
    units = {
        "greeting": Data(
            source="Hello, world",
            targets={"fr": TargetData(text="Bonjour, le monde", status=TranslationStatus.APPROVED)},
        ),
        "farewell": Data(source="Goodbye", target="Au revoir", status=TranslationStatus.DRAFT),
    }
    document = BaseStructure("en", "fr", units, extensions={"input_format": "demo"})
    restored = pickle.loads(pickle.dumps(document))
    assert restored == document
    for unit_id, unit in restored.data.items():
        target = unit.targets["fr"].text if "fr" in unit.targets else unit.target
        print(f"{unit_id}: {unit.source!r} -> {target!r}")
    print(restored)


if __name__ == "__main__":
    main()
