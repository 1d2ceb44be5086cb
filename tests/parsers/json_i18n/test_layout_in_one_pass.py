"""The eager JSON i18n import reads a file as a one-locale file before its layout is known,
looking for locale roots only at a top-level member named by a locale that holds an object:
a file without one is read once. Whatever the file, the import must give what choosing the
layout first gives (the stream still does: it cannot take back units it handed out), its
units, metadata, warnings and failures."""

import json
import os

import pytest

import pavix.parse
import pavix.stream

# The document fields the choice of a layout decides.
FIELDS = (
    "source_locale",
    "target_locale",
    "target_locales",
    "source_language",
    "target_language",
    "target_languages",
)

SECTIONS = {"app": {"open": "Open %s", "close": "Close"}, "menu": {"file": "File"}}
FRENCH = {"app": {"open": "Ouvrir %s"}, "menu": {"file": "Fichier"}}

# Each case: the source file's content, and the target files by name (none: the keyword is
# left out; a name whose content is None is a file that does not exist), given as
# target_filepaths, or as target_filepath when the name starts with "single ".
LAYOUTS = {
    "sections": (SECTIONS, {}),
    "one locale root": ({"en": SECTIONS}, {}),
    "two locale roots": ({"en": SECTIONS, "fr": FRENCH}, {}),
    "roots after a plain member": ({"app": {"x": "y"}, "en": SECTIONS, "fr": FRENCH}, {}),
    "roots of one locale": ({"en": SECTIONS, "en-US": FRENCH}, {}),
    "empty roots": ({"en": {}, "fr": {}}, {}),
    "a root and a text": ({"en": SECTIONS, "fr": "no object"}, {}),
    "a root given up later": ('{"en": {"a": "x"}, "fr": {"a": "y"}, "fr": "z"}', {}),
    "target file": (SECTIONS, {"fr.json": FRENCH}),
    "missing target file": (SECTIONS, {"fr.json": None}),
    "roots and a missing target file": ({"en": SECTIONS, "fr": FRENCH}, {"fr.json": None}),
    "roots and a target file": ({"en": SECTIONS, "fr": FRENCH}, {"de.json": {"app": {"x": 1}}}),
    # The target locale the one-locale layout takes from the file's name is no choice of a
    # multilingual file's.
    "roots and a named target file": ({"en": SECTIONS, "fr": FRENCH}, {"single de.json": {}}),
    "named target file": (SECTIONS, {"single fr.json": FRENCH}),
    "target file skipping values": (SECTIONS, {"fr.json": {"app": {"open": ["x"], "k": 2}}}),
    "malformed source and missing target": ('{"app": {"open": "x"', {"fr.json": None}),
    "malformed after a root": ('{"en": {"a": "x"}, "fr": {"a": "y"}, ', {}),
    "malformed source and target": ('{"app": [}', {"fr.json": "{"}),
    "malformed target": (SECTIONS, {"fr.json": '{"app": '}),
    "not an object": ('["en"]', {}),
}


def write(folder, name, content):
    path = folder / name
    if content is not None:
        text = content if isinstance(content, str) else json.dumps(content, ensure_ascii=False)
        path.write_text(text, encoding="utf-8")
    return str(path)


def outcome(read):
    """The document's units and layout fields, or the failure (type and message)."""
    try:
        document, units = read()
    except Exception as error:  # every failure is compared, whatever its kind
        return (type(error).__name__, str(error))
    return {field: getattr(document, field) for field in FIELDS}, units


@pytest.mark.parametrize("layout", list(LAYOUTS))
def test_the_import_gives_what_choosing_the_layout_first_gives(tmp_path, pavix_warnings, layout):
    source_content, targets = LAYOUTS[layout]
    source = write(tmp_path, "en.json", source_content)
    files = {
        name.removeprefix("single ")[:-5]: write(tmp_path, name.removeprefix("single "), content)
        for name, content in targets.items()
    }
    keywords = {"target_filepaths": files} if files else {}
    if any(name.startswith("single ") for name in targets):
        (keywords,) = [{"target_filepath": path} for path in files.values()]

    def imported():
        document = pavix.parse.json_i18n(source, **keywords)
        return document, document.data

    def streamed():
        document = pavix.stream.json_i18n(source, **keywords)
        return document, dict(document.items)

    expected = outcome(streamed)
    streamed_warnings = pavix_warnings()
    assert outcome(imported) == expected
    assert pavix_warnings()[len(streamed_warnings) :] == streamed_warnings


def test_the_bar_counts_the_units_of_a_file_found_multilingual_late(tmp_path, monkeypatch):
    # Units of the plain member before the roots are read, then dropped.
    bars = []

    class Bar:
        def __init__(self, desc):
            self.n, self.desc, self.closed = 0, desc, False
            bars.append(self)

        def update(self, count):
            self.n += count

        def restart(self):
            self.n = 0

        def close(self):
            self.closed = True

    from pavix._reading import options

    monkeypatch.setattr(options, "_progress_bar", Bar)
    plain = {f"k{n}": f"text {n}" for n in range(20000)}
    content = {"app": plain, "en": SECTIONS, "fr": FRENCH}
    document = pavix.parse.json_i18n(write(tmp_path, "all.json", content))
    assert document.source_locale == "en" and document.target_locales == ("fr",)
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [("Parsing JSON", 3, True)]


def bytes_read() -> int:
    """What this process has read from files so far (the kernel's count)."""
    with open(f"/proc/{os.getpid()}/io", encoding="ascii") as counters:
        return next(int(line.split()[1]) for line in counters if line.startswith("rchar:"))


@pytest.mark.parametrize(
    ("content", "passes"),
    [(SECTIONS, 1), ({"en": SECTIONS}, 2), ({"en": SECTIONS, "fr": FRENCH}, 3)],
    ids=["sections", "one locale root", "two locale roots"],
)
def test_a_file_without_locale_roots_is_read_once(tmp_path, content, passes):
    # A large file, so that what else the process reads stays small beside it. Two roots:
    # the start of the first read, the roots' pass, the targets' and the source root's.
    big = {name: {f"k{n}": f"text {n} " * 8 for n in range(8000)} for name in content}
    path = write(tmp_path, "en.json", big)
    size = os.path.getsize(path)
    pavix.parse.json_i18n(path)  # modules and tables loaded once
    before = bytes_read()
    pavix.parse.json_i18n(path)
    read = bytes_read() - before
    assert (passes - 0.5) * size < read < (passes + 0.5) * size
