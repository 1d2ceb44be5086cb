"""plural_category against Babel's compiled plural functions on the same inputs.

The two alternate, the order reversed every other round, five rounds; printed: the median and
range of each per call and the ratio of the medians (above 1: pavix faster). Every category
is checked equal to Babel's first.
"""

from decimal import Decimal

from _measured_run import alternating_rounds, comparison_line, sized, timed
from babel import Locale
from babel.plural import to_python

from pavix.messages.plural_rules import plural_category

LOCALES = ["en", "ru", "pl", "ar", "fr", "cy", "lt", "ga"]
INTEGERS = list(range(sized(2000, 200)))
DECIMAL_TEXTS = [f"{k / 100:.2f}" for k in range(sized(2000, 200))]
ROUNDS = sized(5, 1)


def compare(label, ours, theirs, calls):
    seconds = alternating_rounds({"pavix": timed(ours), "babel": timed(theirs)}, ROUNDS)
    per_call = 1e9 / calls
    print(comparison_line(label, seconds["pavix"], seconds["babel"], "babel", "", per_call, "ns"))


def main():
    compiled = {locale: to_python(Locale.parse(locale).plural_form) for locale in LOCALES}
    decimals = [Decimal(text) for text in DECIMAL_TEXTS]
    calls = len(LOCALES) * len(INTEGERS)
    for locale in LOCALES:
        function = compiled[locale]
        pairs = [(n, n) for n in INTEGERS] + list(zip(decimals, DECIMAL_TEXTS, strict=True))
        for value, text in pairs:
            ours = plural_category(locale, text)
            assert ours.value == function(value), (locale, text, ours, function(value))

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
