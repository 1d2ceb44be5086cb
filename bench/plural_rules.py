"""plural_category against Babel's compiled plural functions on the same inputs."""

import time
from decimal import Decimal

from babel import Locale
from babel.plural import to_python

from pavix.messages.plural_rules import plural_category

LOCALES = ["en", "ru", "pl", "ar", "fr", "cy", "lt", "ga"]
INTEGERS = list(range(2000))
DECIMAL_TEXTS = [f"{k / 100:.2f}" for k in range(2000)]
ROUNDS = 5


def best_of(function):
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def compare(label, ours, theirs, calls):
    ours_time, theirs_time = best_of(ours), best_of(theirs)
    print(
        f"{label}: pavix {ours_time / calls * 1e9:.0f} ns/call, "
        f"babel {theirs_time / calls * 1e9:.0f} ns/call, "
        f"pavix is {theirs_time / ours_time:.1f}x faster"
    )


def main():
    compiled = {locale: to_python(Locale.parse(locale).plural_form) for locale in LOCALES}
    decimals = [Decimal(text) for text in DECIMAL_TEXTS]
    calls = len(LOCALES) * len(INTEGERS)

    def ours_integers():
        for locale in LOCALES:
            for n in INTEGERS:
                plural_category(locale, n)

    def babel_integers():
        for locale in LOCALES:
            function = compiled[locale]
            for n in INTEGERS:
                function(n)

    def ours_texts():
        for locale in LOCALES:
            for text in DECIMAL_TEXTS:
                plural_category(locale, text)

    def babel_texts():
        for locale in LOCALES:
            function = compiled[locale]
            for value in decimals:
                function(value)

    compare("integers", ours_integers, babel_integers, calls)
    compare("decimal texts", ours_texts, babel_texts, calls)


if __name__ == "__main__":
    main()
