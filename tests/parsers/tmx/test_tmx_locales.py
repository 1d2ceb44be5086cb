"""Language codes: canonical locales, base languages, and the header's languages."""

import logging

import pytest
from tmx_files import write_tmx

from pavix.parsers.tmx.base import TmxParser


@pytest.mark.parametrize(
    ("code", "language", "locale"),
    [
        ("en_us", "en", "en-US"),
        ("ZH-hant-tw", "zh", "zh-Hant-TW"),
        ("sr_LATN_rs", "sr", "sr-Latn-RS"),
        ("es-419", "es", "es-419"),
        ("de-DE-1996", "de", "de-DE-1996"),
        ("en-us-x-Private", "en", "en-US-x-Private"),
        ("en--US", "en", "en--US"),
        ("ru-кир", "ru", "ru-кир"),  # three letters of another script stay as written
        ("el-ελ", "el", "el-ΕΛ"),  # two letters of any script are a region
        ("uz-cyrl", "uz", "uz-Cyrl"),
        ("EN", "en", "en"),
    ],
)
def test_locale_canonicalisation(tmp_path, code, language, locale):
    parser = TmxParser(tmp_path / "none.tmx")
    assert parser._parse_locale_string(code) == (language, locale)
    assert parser._canonical_locale(code) == locale


def test_empty_language_string_is_refused(tmp_path):
    parser = TmxParser(tmp_path / "none.tmx")
    with pytest.raises(ValueError, match="^Cannot parse empty language string$"):
        parser._parse_locale_string("")
    assert parser._base_lang("") == ""
    assert parser._base_lang("pt_BR") == "pt"
    assert parser._compare_base_lang("", "en") is False


def test_parse_header_false_canonicalises_at_once(tmp_path):
    parser = TmxParser(tmp_path / "x.tmx", "en_us", "de_de", parse_header=False)
    assert (parser.source_locale, parser.target_locale) == ("en-US", "de-DE")
    assert parser.target_locales == ("de-DE",) and parser.target_languages == ("de",)


def test_header_all_languages_then_first_unit(tmp_path):
    header = '<header creationtool="T" srclang="*all*"/>'
    body = (
        '<tu><tuv xml:lang="en-US"><seg>a</seg></tuv><tuv xml:lang="en-GB"><seg>b</seg></tuv></tu>'
        '<tu><tuv xml:lang="en"><seg>a</seg></tuv><tuv xml:lang="de"><seg>b</seg></tuv></tu>'
    )
    parser = TmxParser(write_tmx(tmp_path, body, header))
    parser._initialize_from_file()
    assert (parser.source_locale, parser.target_locales, parser.target_languages) == (
        "en-US",
        ("de",),
        ("de",),
    )


@pytest.mark.parametrize(
    ("source", "target", "warnings"),
    [
        ("en-US", None, []),  # same base language as en-GB: no warning
        ("en", "fr", ["Provided target 'fr' mismatches header 'de'"]),
        ("it", "fr", ["Provided source 'it' mismatches header 'en-GB'",
                      "Provided target 'fr' mismatches header 'de'"]),
    ],
)  # fmt: skip
def test_language_mismatch_warns_and_the_caller_wins(tmp_path, caplog, source, target, warnings):
    header = '<header creationtool="T" srclang="en-GB" tgtlang="de"/>'
    path = write_tmx(tmp_path, "", header)
    parser = TmxParser(path, source, target)
    with caplog.at_level(logging.WARNING, logger="pavix"):
        parser._initialize_from_file()
    assert [record.getMessage() for record in caplog.records] == warnings
    assert parser.native_source == source
    assert parser.native_target == (target or "de")


def test_one_language_file_is_read_to_the_end_without_settling(tmp_path):
    body = '<tu><tuv xml:lang="en"><seg>a</seg></tuv></tu>' * 3
    parser = TmxParser(write_tmx(tmp_path, body, '<header creationtool="T"/>'))
    parser._initialize_from_file()
    assert parser.native_source == "en" and parser.native_target == ""
    assert parser._header_initialized is False and parser.source_locale is None
