"""One catalogue per target locale: `write.po(document, folder)` beside `write.json_i18n` of
the same document into a folder, as a user writes a multilingual document out.

The document holds PAVIX_BENCH_LOCALE_UNITS units (default 20,000) with a translation in
each of eight locales: the corpus catalogues' messages translated in all eight languages
(their real texts: non-ASCII, placeholders, quotes and line breaks), repeated under fresh ids
and with a number added to every text, so that no message repeats another. Each way runs in
a fresh interpreter, the document built before its clock starts; the ways alternate, the
order reversed every other round, PAVIX_BENCH_ROUNDS rounds (default 5). Printed: each way's
median and range of wall and of CPU seconds (all threads), the ratio PO ÷ JSON of both within
each round (median and range), per unit and locale, and the load averages. Target: the PO
folder within 2x of the JSON folder. The floor beside them: the PO writer on the same units
already split into one document per locale (written one catalogue at a time), what no road
to a folder of catalogues can undercut. The catalogues' translations are checked equal to the
JSON files' at the end: each locale's texts, read by polib and by json.
"""

import json
import os
import sys
import tempfile
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import (
    child_rounds,
    machine_load,
    print_measurement,
    ratio_shown,
    shown,
    sized,
    started,
)

UNITS = sized(int(os.environ.get("PAVIX_BENCH_LOCALE_UNITS", "20000")), 200)
ROUNDS = sized(int(os.environ.get("PAVIX_BENCH_ROUNDS", "5")), 1)
LANGUAGES = ("cs", "fr", "ja", "pl", "ru", "sl", "zh_CN", "ar")
WAYS = {
    "write.po": "po",
    "write.json_i18n": "json_i18n",
    "floor: write.po per locale": "po_split",
}


def translated_messages():
    """(msgid, {locale: msgstr}) of the singular messages every language translates."""
    import polib

    translations: dict[str, dict[str, str]] = {}
    for language in LANGUAGES:
        for entry in polib.pofile(str(corpus_dir() / "po" / f"glib20.{language}.po")):
            if entry.msgid and entry.msgstr and not entry.msgid_plural and not entry.msgctxt:
                translations.setdefault(entry.msgid, {})[language.replace("_", "-")] = entry.msgstr
    return [(msgid, texts) for msgid, texts in translations.items() if len(texts) == 8]


def numbered(text: str, number: int) -> str:
    """``text`` with ``number`` added before its trailing line feed (gettext wants a
    translation to end as its msgid does)."""
    body = text.removesuffix("\n")
    return f"{body} [{number}]" + text[len(body) :]


def document():
    from pavix.data.structure import BaseStructure, Data, TargetData, TranslationStatus

    messages = translated_messages()
    data = {}
    for number in range(UNITS):
        msgid, texts = messages[number % len(messages)]
        targets = {
            locale: TargetData(numbered(text, number), status=TranslationStatus.TRANSLATED)
            for locale, text in texts.items()
        }
        data[f"section{number // 100}.message{number % 100}"] = Data(
            numbered(msgid, number), targets=targets
        )
    locales = tuple(language.replace("_", "-") for language in LANGUAGES)
    return BaseStructure(source_locale="en", target_locale=None, target_locales=locales, data=data)


def split(written):
    """The document as one document per locale, each unit holding that locale's translation
    as its target: what the folder's catalogues are written from, made in advance."""
    from pavix.data.structure import BaseStructure, Data

    return {
        locale: BaseStructure(
            source_locale="en",
            target_locale=locale,
            data={
                unit_id: Data(
                    unit.source,
                    target=unit.targets[locale].text,
                    status=unit.targets[locale].status,
                )
                for unit_id, unit in written.data.items()
            },
        )
        for locale in written.target_locales
    }


def measure(way: str, folder: str) -> None:
    import pavix

    written = document()
    count = len(written.data) * len(written.target_locales)
    if way == "po_split":
        # The floor: the PO writer on documents of one locale each, split before the clock.
        documents = split(written)
        start = started()
        for locale, each in documents.items():
            pavix.parse.write.po(each, Path(folder) / way / f"{locale}.po")
        print_measurement(count, start)
        return
    writer = getattr(pavix.parse.write, way)
    start = started()
    writer(written, Path(folder) / way)
    print_measurement(count, start)


def json_texts(value):
    if isinstance(value, str):
        yield value
        return
    for child in value.values():
        yield from json_texts(child)


def check_equal(folder: Path) -> None:
    """Each locale's translations in its catalogue are those of its JSON file."""
    import polib

    catalogues = sorted((folder / "po").iterdir())
    assert len(catalogues) == len(LANGUAGES), catalogues
    for catalogue in catalogues:
        translations = sorted(entry.msgstr for entry in polib.pofile(str(catalogue)))
        with open(folder / "json_i18n" / f"{catalogue.stem}.json", encoding="utf-8") as handle:
            expected = sorted(json_texts(json.load(handle)))
        assert translations == expected, catalogue.name


def ratio_of(ours: list[dict], peer: list[dict], key: str) -> str:
    """``ours`` ÷ ``peer`` of one figure, round by round: median and range."""
    return ratio_shown([run[key] for run in peer], [run[key] for run in ours])


def main() -> None:
    with tempfile.TemporaryDirectory(prefix="pavix-bench-locales-") as name:
        folder = Path(name)
        results = child_rounds(
            __file__, {label: (way, folder) for label, way in WAYS.items()}, ROUNDS
        )
        check_equal(folder)
    units = results["write.po"][0]["units"]
    print(
        f"{UNITS} units x {len(LANGUAGES)} locales ({units} unit-locales), {ROUNDS} rounds,"
        f" the ways alternating; {machine_load()}"
    )
    for label, runs in results.items():
        wall = [run["seconds"] for run in runs]
        cpu = [run["cpu_seconds"] for run in runs]
        per = 1e6 / units
        print(
            f"  {label:28} wall {shown(wall)}, CPU {shown(cpu)}"
            f" ({shown(cpu, per, 'us')} per unit and locale)"
        )
    for ours, peer, target in (
        ("write.po", "write.json_i18n", " (target <= 2x)"),
        ("floor: write.po per locale", "write.json_i18n", ""),
        ("write.po", "floor: write.po per locale", ""),
    ):
        ratios = [
            f"{kind} {ratio_of(results[ours], results[peer], key)}"
            for kind, key in (("wall", "seconds"), ("CPU", "cpu_seconds"))
        ]
        print(f"  {ours} / {peer}: {', '.join(ratios)}{target}")


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
