"""Message formatting and the other messages entry points, as a user calls them.

1. format_message with a pattern the process has formatted before (one plural choice),
   one call per value, beside PyICU's precompiled MessageFormat.format on the same values.
2. Doubling-size timings (1 to 8 MB arguments) of every public entry point: the time per
   MB should stay flat, as the work is linear in the argument's size.
3. Peak resident memory of 100 calls with distinct 10 MB arguments, one fresh process per
   entry point (caches must not keep the arguments).
The ways of 1 and the sizes of 2 take turns, the order reversed every other round; printed:
medians (with the range and the ratio of the medians in 1).
"""

import statistics
import subprocess
import sys

from _measured_run import alternating_rounds, comparison_line, sized, timed

from pavix.messages import format_message, parse_message

ROUNDS = sized(5, 1)
PATTERN = "{n, plural, one {# file} other {# files}}"
COUNTS = list(range(sized(1000, 10)))
# The argument sizes of the scaling rows, in MB, and the calls and size of the memory rows.
SCALING_MB = sized((1, 2, 4, 8), (0.01,))
MEMORY_CALLS, MEMORY_SIZE = sized((100, 10_000_000), (3, 10_000))


def per_call_rows():
    import icu  # PyICU, a benchmark-only dependency

    compiled = icu.MessageFormat(PATTERN, icu.Locale("en"))
    names = ["n"]
    for n in (1, 5):
        expected = format_message(PATTERN, {"n": n}, locale="en")
        assert compiled.format(names, [icu.Formattable(n)]) == expected
    parsed = parse_message(PATTERN)

    def ours_pattern():
        for n in COUNTS:
            format_message(PATTERN, {"n": n}, locale="en")

    def ours_parsed():
        for n in COUNTS:
            format_message(parsed, {"n": n}, locale="en")

    def pyicu():
        for n in COUNTS:
            compiled.format(names, [icu.Formattable(n)])

    peer = "PyICU MessageFormat.format, precompiled"
    times = alternating_rounds(
        {
            "pavix format_message, memoised pattern": timed(ours_pattern),
            "pavix format_message, parsed Message": timed(ours_parsed),
            peer: timed(pyicu),
        },
        ROUNDS,
    )
    print(f"one-plural message, {len(COUNTS)} counts, {ROUNDS} alternating rounds, per call:")
    for label in list(times)[:2]:
        scale = 1e9 / len(COUNTS)
        print("  " + comparison_line(label, times[label], times[peer], "PyICU", "", scale, "ns"))


# Each entry point with an argument of about `size` bytes built from its text piece.
SCALING = {
    "format_message (argument value)": (
        "from pavix.messages import format_message as f",
        "f('{x}', {'x': 'a' * size}, locale='en')",
    ),
    "format_message (pattern text)": (
        "from pavix.messages import format_message as f",
        "f('a' * (size // 10), {}, locale='en')",  # the default limit is 1e6 characters
    ),
    "parse_message": (
        "from pavix.messages import parse_message as f",
        "f(('{x}' + 'a' * 61) * (size // 64), maximum_length=size + 1)",
    ),
    "plural_category (locale)": (
        "from pavix.messages import plural_category as f",
        "f('en-' + 'a-' * (size // 2), 1)",
    ),
    "plural_category (number text)": (
        "from pavix.messages import plural_category as f",
        "f('en', '1.' + '0' * size)",
    ),
    "parse_gettext_plural_forms": (
        "from pavix.messages import parse_gettext_plural_forms as f",
        "f('nplurals=2; plural=n != 1;' + ' ' * size + 'x')",
    ),
    "gettext_plural_forms": (
        "from pavix.messages import gettext_plural_forms as f",
        "f('ru-' + 'x' * size)",
    ),
    "gettext_category_indexes": (
        "from pavix.messages import gettext_category_indexes as f",
        "f('ru-' + 'x' * size)",
    ),
    "DecimalQuantity.from_value": (
        "from pavix.messages import DecimalQuantity\nf = DecimalQuantity.from_value",
        "f('1.' + '0' * size)",
    ),
}


def scaling_rows():
    print("time per MB of argument (flat when linear):")
    for label, (setup, call) in SCALING.items():
        namespace = {}
        exec(setup, namespace)
        sizes = {}
        for megabytes in SCALING_MB:
            code = compile(call, label, "eval")

            def run(code=code, namespace=namespace, size=int(megabytes * 1_000_000)):
                namespace["size"] = size
                try:
                    eval(code, namespace)
                except (ValueError, OverflowError):
                    pass  # a refusal is timed like a result

            sizes[megabytes] = timed(run)
        # The sizes take turns, so a change of the machine's load falls on every size alike.
        seconds = alternating_rounds(sizes, sized(3, 1))
        cells = [f"{statistics.median(seconds[mb]) / mb * 1e3:7.2f}" for mb in sizes]
        at = ", ".join(f"{mb:g}" for mb in sizes)
        print(f"  {label:34s} ms/MB at {at} MB (medians of 3): {' '.join(cells)}")


# The high-water mark of this process image (VmHWM): ru_maxrss would include the parent's,
# as it survives the exec that starts the script.
MEMORY_SCRIPT = """
import re
{setup}
for i in range({calls}):
    size = {size}
    try:
        {call}
    except (ValueError, OverflowError):
        pass
status = open("/proc/self/status").read()
print(int(re.search(r"VmHWM:\\s*(\\d+)", status).group(1)) // 1024)
"""

# Distinct arguments per call, so that a cache keyed by them would keep every one.
DISTINCT = {
    "format_message (argument value)": "f('{x}', {'x': str(i) + 'a' * size}, locale='en')",
    "format_message (pattern text)": "f(str(i) + 'a' * (size // 10), {}, locale='en')",
    "parse_message": "f(str(i) + ('{x}' + 'a' * 61) * (size // 64), maximum_length=size + 10)",
    "plural_category (locale)": "f('x%d' % i + 'a' * size, 1)",
    "plural_category (number text)": "f('en', '%d.' % i + '0' * size)",
    "parse_gettext_plural_forms": "f('nplurals=2; plural=n != %d;' % i + ' ' * size)",
    "gettext_plural_forms": "f('ru-%d' % i + 'x' * size)",
    "gettext_category_indexes": "f('ru-%d' % i + 'x' * size)",
    "DecimalQuantity.from_value": "f('%d.' % i + '0' * size)",
}


def memory_rows():
    print(
        f"peak resident memory after {MEMORY_CALLS} calls with distinct"
        f" {MEMORY_SIZE / 1e6:g} MB arguments:"
    )
    for label, (setup, _) in SCALING.items():
        script = MEMORY_SCRIPT.format(
            setup=setup, call=DISTINCT[label], calls=MEMORY_CALLS, size=MEMORY_SIZE
        )
        result = subprocess.run(
            [sys.executable, "-c", script], capture_output=True, text=True, check=True
        )
        print(f"  {label:34s} {int(result.stdout.split()[-1]):5d} MB")


def main():
    per_call_rows()
    scaling_rows()
    memory_rows()


if __name__ == "__main__":
    main()
