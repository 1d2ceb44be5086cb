"""A translator's edit of an imported unit, and a document imported with its codes rendered as
markup, export through every writer; the outputs are read back by outside readers."""

import csv
import json
import re

import html5lib
import openpyxl
import polib
import pytest
from lxml import etree

import pavix
from pavix.parse import write

TOKEN = re.compile(r"\{PAVIX_P\d+\}")
XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
WRITERS = ("po", "tmx", "xliff", "csv", "json_i18n", "xlsx", "html")


def _targets_by_id(kind, path):
    """{unit id: target text} as an outside reader finds it in the written file (the page of
    the HTML writer has no ids: its paragraph texts are keyed by themselves)."""
    if kind == "po":
        catalogue = polib.pofile(str(path))
        return {e.msgid: e.msgstr for e in catalogue if not e.msgctxt and not e.msgid_plural}
    if kind == "tmx":
        root = etree.parse(str(path)).getroot()
        source = root.find("header").get("srclang")
        found = {}
        for tu in root.iter("tu"):
            texts = {
                tuv.get(XML_LANG): "".join(tuv.find("seg").itertext()) for tuv in tu.iter("tuv")
            }
            # A unit without tuid (the id is optional in TMX) is keyed by its source text.
            # A catalogue's units are numbered: they are found by their source text too.
            for key in (tu.get("tuid"), texts.get(source)):
                for lang, text in texts.items():
                    if lang != source and key:
                        found.setdefault(key, text)
        return found
    if kind == "xliff":
        root = etree.parse(str(path)).getroot()
        found = {}
        for unit in root.iter(XLIFF + "trans-unit"):
            if unit.find(XLIFF + "target") is not None:
                text = "".join(unit.find(XLIFF + "target").itertext())
                found.setdefault(unit.get("id"), text)
                found.setdefault("".join(unit.find(XLIFF + "source").itertext()), text)
        return found
    if kind == "csv":
        with open(path, newline="", encoding="utf-8") as handle:
            return {row["id"]: row["target"] for row in csv.DictReader(handle)}
    if kind == "json_i18n":
        with open(path, encoding="utf-8") as handle:
            # Ids with dots are nested key paths in a nested file: only the flat ones are
            # compared.
            return {k: v for k, v in json.load(handle).items() if isinstance(v, str)}
    if kind == "xlsx":
        book = openpyxl.load_workbook(path, read_only=True)
        try:
            rows = list(book.worksheets[0].iter_rows(values_only=True))
        finally:
            book.close()
        header = list(rows[0])
        ids, targets = header.index("id"), header.index("target")
        return {row[ids]: row[targets] or "" for row in rows[1:]}
    with open(path, "rb") as handle:
        tree = html5lib.parse(handle, namespaceHTMLElements=False)
    texts = ["".join(p.itertext()) for p in tree.iter("p")]
    return {text: text for text in texts}


def _original_texts(target):
    """The token of each projected code of a target's own codes, with the pattern of the text
    it stands for: a keyless printf placeholder ("%s", the k-th) may come back naming its
    argument ("%k$s"), as it must once the tokens are moved."""
    found = {}
    for entry in target.values():
        if "pavix.placeholder.token" not in entry.attributes:
            continue
        original, key = entry.original_text, entry.attributes["pavix.placeholder.key"]
        pattern = re.escape(original)
        if original.startswith("%") and key.startswith("@"):
            pattern = "%(?:" + str(int(key[1:]) + 1) + r"\$)?" + re.escape(original[1:])
        found[entry.attributes["pavix.placeholder.token"]] = pattern
    return found


def _resolved(text, originals):
    """A pattern of the text written for `text`."""
    pieces = TOKEN.split(text)
    tokens = [originals[t] for t in TOKEN.findall(text)] + [""]
    return re.compile("".join(re.escape(p) + t for p, t in zip(pieces, tokens, strict=True)))


def _edit(document):
    """Gives every translated unit a new target: tokens kept, reordered or all dropped, in turn;
    returns {unit id: the target text the writers must write}."""
    expected = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        if not unit.target:
            continue
        originals = _original_texts(unit.tags.target_tag_map) if unit.tags else {}
        tokens = TOKEN.findall(unit.target)
        # A format string's translation keeps its arguments: msgfmt -c refuses one without
        # them, and so do the PO writers.
        keeps_arguments = "-format" in unit.extensions.get("flags", "")
        moves = number % 3 == 1 and len(tokens) > 1
        if not tokens or number % 3 == 0 or (keeps_arguments and not moves):
            new = "NEW " + unit.target
        elif moves:
            # The first token moves to the end, before any final line feed (a PO writer
            # refuses a msgstr that ends otherwise than its msgid, as msgfmt does).
            rest = unit.target.replace(tokens[0], "", 1)
            body = rest.rstrip("\n")
            new = body + tokens[0] + rest[len(body) :]
        else:
            new = "X" + TOKEN.sub("", unit.target)
        unit.target = new
        expected[unit_id] = _resolved(new, originals)
    return expected


@pytest.fixture(scope="module")
def catalogues(corpus):
    return sorted((corpus / "po").glob("*.po"))


@pytest.mark.parametrize("writer", WRITERS)
def test_edited_targets_of_every_catalogue_are_written(writer, catalogues, tmp_path):
    assert catalogues
    for number, path in enumerate(catalogues):
        document = pavix.parse.po(str(path))
        expected = _edit(document)
        output = tmp_path / f"{number}.{writer}"
        # A catalogue's msgids hold dots: flat keys keep every one of them.
        options = {"nested": False} if writer == "json_i18n" else {}
        getattr(write, writer)(document, str(output), **options)
        found = _targets_by_id(writer, output)
        checked = [unit_id for unit_id in expected if unit_id in found]
        if writer == "html":
            checked = [unit_id for unit_id in expected if "\n" not in expected[unit_id].pattern]
            missing = [i for i in checked if not any(expected[i].fullmatch(t) for t in found)]
            assert missing == [], (path.name, missing[:3])
            continue
        assert len(checked) > len(expected) // 2, (path.name, writer)
        wrong = [
            (i, found[i], expected[i].pattern)
            for i in checked
            if not expected[i].fullmatch(found[i])
        ]
        assert wrong == [], (path.name, wrong[:3])


@pytest.fixture
def two_tokens(tmp_path):
    path = tmp_path / "in.po"
    path.write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        '"Language: fr\\n"\n\n#, c-format\nmsgid "%s of %d"\nmsgstr "%s de %d"\n',
        encoding="utf-8",
    )
    return pavix.parse.po(str(path))


@pytest.mark.parametrize("writer", WRITERS)
@pytest.mark.parametrize(
    ("target", "message"),
    [
        (
            "{PAVIX_P1} seul",
            'translated target is missing projected placeholder token "{PAVIX_P2}", which '
            'stands for "%d": keep each token in the translation',
        ),
        (
            "{PAVIX_P1} {PAVIX_P2} {PAVIX_P9}",
            'translated target contains unknown projected placeholder token "{PAVIX_P9}": '
            "keep only the tokens the unit was read with",
        ),
        (
            "{PAVIX_P1} {PAVIX_P1} {PAVIX_P2}",
            'translated target repeats projected placeholder token "{PAVIX_P1}": '
            "keep each token once",
        ),
    ],
)
def test_an_unresolvable_target_is_refused_naming_unit_and_field(
    two_tokens, writer, target, message, tmp_path
):
    (unit_id,) = two_tokens.data
    two_tokens.data[unit_id].target = target
    output = tmp_path / f"out.{writer}"
    expected = f'nothing was written to {str(output)!r}: unit "{unit_id}", target: {message}'
    with pytest.raises(ValueError, match="^" + re.escape(expected) + "$"):
        getattr(write, writer)(two_tokens, str(output))
    assert not output.exists()


def test_a_target_edited_with_reordered_tokens_keeps_each_placeholder(two_tokens, tmp_path):
    (unit_id,) = two_tokens.data
    two_tokens.data[unit_id].target = "{PAVIX_P2} puis {PAVIX_P1}"
    write.po(two_tokens, str(tmp_path / "out.po"))
    (entry,) = polib.pofile(str(tmp_path / "out.po"))
    # Moved, each placeholder names the argument it stands for.
    assert (entry.msgid, entry.msgstr) == ("%s of %d", "%2$d puis %1$s")


@pytest.mark.parametrize("writer", WRITERS)
@pytest.mark.parametrize(("reader", "folder"), [("tmx", "tmx"), ("xliff", "xliff")])
def test_a_document_read_with_its_codes_as_markup_is_written(
    writer, reader, folder, corpus, tmp_path
):
    (path,) = sorted((corpus / folder).iterdir())
    plain = getattr(pavix.parse, reader)(str(path))
    rendered = getattr(pavix.parse, reader)(str(path), include_tags=True)
    if writer == "tmx" and plain.target_locale is None:
        # A TMX variant needs a language: translations without one are refused, not dropped.
        with pytest.raises(ValueError, match="set the document's target_locale"):
            write.tmx(plain, str(tmp_path / "refused.tmx"))
        plain.target_locale = rendered.target_locale = "xx"
    getattr(write, writer)(plain, str(tmp_path / f"plain.{writer}"))
    getattr(write, writer)(rendered, str(tmp_path / f"rendered.{writer}"))
    # The corpus holds placeholders only: rendered as markup they are their own text again;
    # texts with markup characters are written as the markup the import made of them.
    written = _targets_by_id(writer, tmp_path / f"rendered.{writer}")
    plain_written = _targets_by_id(writer, tmp_path / f"plain.{writer}")
    assert len(written) == len(plain_written)
    assert len(written) > 1000
    for key, text in plain_written.items():
        if not re.search("[&<>]", key + text):
            assert written[key] == text
