"""The built-in PoExtractor and the native PoReader accept and refuse the same catalogues.

Each catalogue is judged by ``msgfmt -c`` too. Where the gettext tools refuse one (a plural
index past 32 bits, a signed index), both readers refuse it as bad syntax. Where the gettext
tools accept one that passes the package's bounds on one entry (65,536 non-blank lines,
65,536 items of a list), both readers refuse it with the same message, naming the limit.
"""

import shutil
import subprocess

import pytest
from pavix._nativeformat import PoReader

from pavix.parsers.po import PoExtractor

HEADER = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
    '"Plural-Forms: nplurals={n}; plural=(n % {n});\\n"\n\n'
)
LIMIT = 65536


def plural_entry(count, extra=""):
    forms = "".join(f'msgstr[{i}] "f{i}"\n' for i in range(count))
    return f'msgid "a"\nmsgid_plural "as"\n{forms}{extra}'


def lines_entry(total):
    """One entry of exactly `total` non-blank lines: msgid, continuations, msgstr."""
    return 'msgid "a"\n' + '"b"\n' * (total - 2) + 'msgstr "x"\n'


def flags_entry(count):
    return "#, " + ", ".join(f"f{i}" for i in range(count)) + '\nmsgid "a"\nmsgstr "x"\n'


def references_entry(count):
    return "#: " + " ".join(f"a.c:{i}" for i in range(count)) + '\nmsgid "a"\nmsgstr "x"\n'


# (catalogue, msgfmt accepts it, the package's verdict: the unit count, or the error's text
# after "<path>:<line>: ", or "syntax" for the two readers' own unsupported-syntax messages)
CASES = {
    "two forms": (HEADER.format(n=2) + plural_entry(2), True, 2),
    "index 2**32-1": (
        HEADER.format(n=2)
        + 'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\nmsgstr[4294967295] "y"\n',
        False,  # gettext: "plural form has wrong index"; the readers keep any 32-bit index
        3,  # and give the form 1 that nplurals expects a unit
    ),
    "index 2**32": (
        HEADER.format(n=2)
        + 'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\nmsgstr[4294967296] "y"\n',
        False,
        "syntax",
    ),
    "signed index": (
        HEADER.format(n=2) + 'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\nmsgstr[+1] "y"\n',
        False,
        "syntax",
    ),
    "nplurals 32": (HEADER.format(n=32) + plural_entry(32), True, 32),
    "nplurals 33": (HEADER.format(n=33) + plural_entry(33), True, 33),
    "nplurals 200": (HEADER.format(n=200) + plural_entry(200), True, 200),
    "lines at the limit": (HEADER.format(n=2) + lines_entry(LIMIT), True, 1),
    "lines past the limit": (
        HEADER.format(n=2) + lines_entry(LIMIT + 1),
        True,
        "PO entry exceeds the 65536-line limit",
    ),
    "comment lines past the limit": (
        HEADER.format(n=2) + "# c\n" * (LIMIT - 1) + 'msgid "a"\nmsgstr "x"\n',
        True,
        "PO entry exceeds the 65536-line limit",
    ),
    "flags at the limit": (HEADER.format(n=2) + flags_entry(LIMIT), True, 1),
    "flags past the limit": (
        HEADER.format(n=2) + flags_entry(LIMIT + 1),
        True,
        "PO entry exceeds the 65536-flag limit",
    ),
    "references at the limit": (HEADER.format(n=2) + references_entry(LIMIT), True, 1),
    "references past the limit": (
        HEADER.format(n=2) + references_entry(LIMIT + 1),
        True,
        "PO entry exceeds the 65536-reference limit",
    ),
}


def msgfmt_accepts(path):
    if shutil.which("msgfmt") is None:
        pytest.fail("msgfmt is missing: scripts/apt-packages.txt installs gettext")
    return subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)]).returncode == 0


def builtin_units(path):
    return list(PoExtractor(str(path)).extract())


def native_units(path):
    reader = PoReader(str(path))
    units = []
    while batch := reader.read_batch(16384):
        units.extend(batch)
    return units


def outcome(read, path):
    """The unit count, or the ValueError's text without its location (which must be the
    file's)."""
    try:
        return len(read(path))
    except ValueError as error:
        location, separator, message = str(error).partition(": ")
        assert separator and location.rpartition(":")[0] == str(path), str(error)
        return message


@pytest.mark.parametrize("name", list(CASES))
def test_both_readers_agree_and_msgfmt_judges_the_catalogue(tmp_path, name):
    text, msgfmt_verdict, expected = CASES[name]
    path = tmp_path / "c.po"
    path.write_text(text, encoding="utf-8")
    assert msgfmt_accepts(path) == msgfmt_verdict
    builtin, native = outcome(builtin_units, path), outcome(native_units, path)
    if expected == "syntax":
        # Each reader words this error its own way; both name the line.
        assert builtin.startswith("Unsupported PO syntax: "), builtin
        assert native.startswith("unsupported PO syntax: "), native
    else:
        assert builtin == native == expected


@pytest.mark.parametrize("nplurals", ["0", "33", "4294967296", "4294967297", "1" + "0" * 30])
def test_both_readers_read_a_catalogue_whose_nplurals_the_rule_reader_refuses(tmp_path, nplurals):
    # A locale makes the built-in reader read the rule for its plural categories; an nplurals
    # it cannot take leaves the forms without a category rather than refusing the catalogue.
    path = tmp_path / "c.po"
    path.write_text(
        'msgid ""\nmsgstr ""\n"Language: ru\\n"\n'
        f'"Plural-Forms: nplurals={nplurals}; plural=(n != 1);\\n"\n\n' + plural_entry(2),
        encoding="utf-8",
    )
    builtin = PoExtractor(str(path)).extract()
    assert [unit.plural.category for _, unit in builtin] == [None, None]
    assert outcome(builtin_units, path) == outcome(native_units, path) == 2
