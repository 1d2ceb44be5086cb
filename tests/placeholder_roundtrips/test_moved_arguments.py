"""A translation that moves its placeholders, in every gettext format, through the PO writer,
the PO regeneration and the XLIFF form of a catalogue back to PO: each text written is one
`msgfmt -c` accepts and binds every argument as the source does (read by a reader of this
test's own, which knows each format as its program does), or the unit is refused by name.

Each source takes two arguments of two kinds, so an argument taken in the wrong place is
seen by msgfmt too where it checks the format."""

from __future__ import annotations

import re

import polib
import pytest
from gettext_judge import msgfmt_accepts

import pavix
from pavix.parse import write

TOKEN = re.compile(r"\{PAVIX_P\d+\}")

# A printf directive as C and gettext read it; "*" takes an argument of its own.
PRINTF = re.compile(
    r"%(?:(?P<number>[1-9][0-9]*)\$)?[-+ #0'q]*(?P<width>\*(?:[1-9][0-9]*\$)?|[0-9]+)?"
    r"(?:\.(?P<precision>\*(?:[1-9][0-9]*\$)?|[0-9]*))?(?:hh|h|ll|l|L|j|z|t)?(?P<conversion>[a-zA-Z%])"
)


def printf_directives(text):
    """(arguments of its "*", argument, conversion) of each directive in text order,
    arguments from 0."""
    taken, following = [], 0
    for match in PRINTF.finditer(text):
        if match.group("conversion") == "%":
            continue
        stars = []
        for star in (match.group("width"), match.group("precision")):
            if star and star.startswith("*"):
                if len(star) > 1:
                    stars.append(int(star[1:-1]) - 1)
                else:
                    stars.append(following)
                    following += 1
        if match.group("number"):
            argument = int(match.group("number")) - 1
        else:
            argument, following = following, following + 1
        taken.append((tuple(stars), argument, match.group("conversion")))
    return taken


def printf_arguments(text):
    """(argument, conversion) of each argument taken, a "*" one's conversion "*"."""
    taken = []
    for stars, argument, conversion in printf_directives(text):
        taken += [(star, "*") for star in stars] + [(argument, conversion)]
    return sorted(taken)


def brace_arguments(text):
    """ "{}" takes the next argument, "{n}" argument n."""
    taken, following = [], 0
    for match in re.finditer(r"\{(\d*)\}", text):
        if match.group(1):
            taken.append((int(match.group(1)), "{}"))
        else:
            taken.append((following, "{}"))
            following += 1
    return sorted(taken)


def pascal_arguments(text):
    """Object Pascal's Format: "%1:s" takes argument 1 and the next keyless one argument 2;
    a conversion is read whatever its case ("%S" is "%s")."""
    taken, following = [], 0
    for match in re.finditer(r"%(?:(\d+):)?([a-zA-Z])", text):
        if match.group(1):
            following = int(match.group(1))
        taken.append((following, match.group(2).lower()))
        following += 1
    return sorted(taken)


def tilde_arguments(text):
    """Lisp's format: "~n@*" goes to argument n, a directive takes the current one."""
    taken, following = [], 0
    for match in re.finditer(r"~(?:(\d+)@\*|([A-Z]))", text):
        if match.group(1) is not None:
            following = int(match.group(1))
        else:
            taken.append((following, match.group(2)))
            following += 1
    return sorted(taken)


def named_placeholders(pattern):
    """A reader for formats whose placeholders name their argument: the placeholders as
    written, each its own argument."""
    return lambda text: sorted(re.findall(pattern, text))


# (flag, msgid, old msgstr, reader): the 26 formats with keyless placeholders.
KEYLESS = [
    ("c-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("objc-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("c++-format", "Copied {} to {}", "Kopiert {} nach {}", brace_arguments),
    ("python-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("python-brace-format", "Copied {} to {}", "Kopiert {} nach {}", brace_arguments),
    ("java-printf-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("javascript-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("rust-format", "Copied {} to {}", "Kopiert {} nach {}", brace_arguments),
    ("go-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("ruby-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("php-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("sh-printf-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("awk-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("lua-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("object-pascal-format", "Copied %s to %d", "Kopiert %s nach %d", pascal_arguments),
    (
        "object-pascal-format",
        "Copied %d files to %S in %s",
        "%d Dateien nach %S kopiert in %s",
        pascal_arguments,
    ),
    ("modula2-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("d-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("ocaml-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("tcl-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("perl-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("scheme-format", "Copied ~A to ~D", "Kopiert ~A nach ~D", tilde_arguments),
    ("lisp-format", "Copied ~A to ~D", "Kopiert ~A nach ~D", tilde_arguments),
    ("elisp-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("librep-format", "Copied %s to %d", "Kopiert %s nach %d", printf_arguments),
    ("gcc-internal-format", "Copied %qs to %d", "Kopiert %qs nach %d", printf_arguments),
    ("gfc-internal-format", "Copied %s to %d at %L", "Kopiert %s nach %d bei %L", printf_arguments),
    # A "*" width or precision takes an argument of its own, before its placeholder's.
    ("c-format", "Copied %-*s to %d", "Kopiert %-*s nach %d", printf_arguments),
    ("c-format", "Copied %s to %.*s", "Kopiert %s nach %.*s", printf_arguments),
]
# The formats whose moved keyless placeholders are numbered in a form msgfmt -c accepts; the
# others are refused.
NUMBERED = {
    "c-format",
    "objc-format",
    "c++-format",
    "python-brace-format",
    "java-printf-format",
    "javascript-format",
    "rust-format",
    "ruby-format",
    "php-format",
    "awk-format",
    "object-pascal-format",
    "tcl-format",
    "perl-format",
    "scheme-format",
    "lisp-format",
    "elisp-format",
    "librep-format",
    "gcc-internal-format",
    "gfc-internal-format",
}
brace_names = named_placeholders(r"\{\w+\}")
# Numbered and named placeholders move as they are.
KEYED = [
    ("c-format", "Copied %1$s to %2$d", "Kopiert %1$s nach %2$d", printf_arguments),
    ("python-format", "Copied %(a)s to %(b)d", "Kopiert %(a)s nach %(b)d", printf_arguments),
    ("python-brace-format", "Copied {a} to {b}", "Kopiert {a} nach {b}", brace_names),
    ("python-brace-format", "Copied {0} to {1}", "Kopiert {0} nach {1}", brace_arguments),
    ("object-pascal-format", "Copied %0:s to %1:d", "Kopiert %0:s nach %1:d", pascal_arguments),
    ("object-pascal-format", "Copied %0:S to %1:D", "Kopiert %0:S nach %1:D", pascal_arguments),
    ("librep-format", "Copied %1$s to %2$d", "Kopiert %1$s nach %2$d", printf_arguments),
    ("gcc-internal-format", "Copied %1$s to %2$d", "Kopiert %1$s nach %2$d", printf_arguments),
    (
        "gfc-internal-format",
        "Copied %1$s to %2$d at %3$L",
        "Kopiert %1$s nach %2$d bei %3$L",
        printf_arguments,
    ),
    # A numbered translation of a keyless source: each number pairs with the argument the
    # keyless placeholder at its place takes.
    ("object-pascal-format", "Copied %s to %d", "Kopiert %0:s nach %1:d", pascal_arguments),
    ("gcc-internal-format", "Copied %qs to %d", "Kopiert %1$qs nach %2$d", printf_arguments),
    ("java-format", "Copied {0} to {1}", "Kopiert {0} nach {1}", brace_arguments),
    ("csharp-format", "Copied {0} to {1}", "Kopiert {0} nach {1}", brace_arguments),
    ("perl-brace-format", "Copied {a} to {b}", "Kopiert {a} nach {b}", brace_names),
    ("qt-format", "Copied %1 to %2", "Kopiert %1 nach %2", named_placeholders(r"%\d")),
    ("kde-format", "Copied %1 to %2", "Kopiert %1 nach %2", named_placeholders(r"%\d")),
    ("boost-format", "Copied %1% to %2%", "Kopiert %1% nach %2%", named_placeholders(r"%\d%")),
    ("smalltalk-format", "Copied %1 to %2", "Kopiert %1 nach %2", named_placeholders(r"%\d")),
    ("ycp-format", "Copied %1 to %2", "Kopiert %1 nach %2", named_placeholders(r"%\d")),
    ("sh-format", "Copied $a to $b", "Kopiert $a nach $b", named_placeholders(r"\$\w+")),
]
ROADS = ["po", "regen", "xliff"]


def _catalogue(path, flag, msgid, msgstr):
    path.write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
        f'\n#, {flag}\nmsgid "{msgid}"\nmsgstr "{msgstr}"\n',
        encoding="utf-8",
    )
    return path


def _swapped(text):
    tokens = TOKEN.findall(text)
    swap = dict(zip(tokens, reversed(tokens), strict=True))
    return TOKEN.sub(lambda match: swap[match.group(0)], text)


def _written(road, original, tmp_path):
    """The msgstr that `road` writes for the catalogue's translation with its tokens swapped,
    or the error it raises."""
    document = pavix.parse.po(str(original), progress=False)
    if road == "xliff":
        write.xliff(document, str(tmp_path / "out.xlf"))
        document = pavix.parse.xliff(str(tmp_path / "out.xlf"), progress=False)
    ((unit_id, unit),) = [(key, unit) for key, unit in document.data.items() if unit.source]
    unit.target = _swapped(unit.target)
    output = tmp_path / "out.po"
    try:
        if road == "regen":
            write.regen.po(document, str(original), str(output))
        else:
            write.po(document, str(output))
    except ValueError as error:
        assert f'"{unit_id}"' in str(error), error
        assert not output.exists()
        return None
    assert msgfmt_accepts(output), output.read_text(encoding="utf-8")
    (entry,) = [entry for entry in polib.pofile(str(output)) if entry.msgid]
    return entry.msgstr


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize(
    ("flag", "msgid", "old", "reader"), KEYLESS, ids=[row[0] for row in KEYLESS]
)
def test_moved_keyless_placeholders_are_numbered_or_refused(
    flag, msgid, old, reader, road, tmp_path
):
    original = _catalogue(tmp_path / "in.po", flag, msgid, old)
    written = _written(road, original, tmp_path)
    assert (written is not None) == (flag in NUMBERED), written
    if written is not None:
        assert written != old
        assert reader(written) == reader(msgid), written


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize(("flag", "msgid", "old", "reader"), KEYED, ids=[row[0] for row in KEYED])
def test_moved_named_and_numbered_placeholders_keep_their_arguments(
    flag, msgid, old, reader, road, tmp_path
):
    original = _catalogue(tmp_path / "in.po", flag, msgid, old)
    written = _written(road, original, tmp_path)
    assert written is not None
    assert written != old
    assert reader(written) == reader(msgid), written
