"""CLDR's cardinal plural rules for whole numbers, as a gettext catalogue numbers its forms (the
categories whole numbers reach, in CLDR's order), written out from the CLDR charts: what a
catalogue written for the locale must answer for each count, independent of the code under
test."""

from __future__ import annotations

from collections.abc import Callable

# locale: (the categories of msgstr[0], msgstr[1], ...; the form of each count)
FORMS: dict[str, tuple[tuple[str, ...], Callable[[int], int]]] = {
    "de": (("one", "other"), lambda n: 0 if n == 1 else 1),
    "ja": (("other",), lambda n: 0),
    "fr": (
        ("one", "many", "other"),
        lambda n: 0 if n in (0, 1) else 1 if n % 1_000_000 == 0 else 2,
    ),
    "pl": (
        ("one", "few", "many"),
        lambda n: 0 if n == 1 else 1 if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14 else 2,
    ),
    "ar": (
        ("zero", "one", "two", "few", "many", "other"),
        lambda n: (
            0
            if n == 0
            else 1
            if n == 1
            else 2
            if n == 2
            else 3
            if 3 <= n % 100 <= 10
            else 4
            if 11 <= n % 100 <= 99
            else 5
        ),
    ),
}

# The counts a catalogue is asked for: every one CLDR's whole-number rules tell apart up to
# 1000, and a million (French's many).
COUNTS = (*range(1001), 1_000_000)
