"""The extraction and reinsertion exchanges against the stand-in worker: the frames the
client sends, the reply frames it accepts, its translation limits and the worker's reuse."""

from __future__ import annotations

import dataclasses
import enum
import json
import struct

import pytest
from office_worker_standin import standin_session

from pavix._formats._shared.office import process as worker
from pavix._formats._shared.office import session
from pavix.data.structure import Data, TargetData
from pavix.office import (
    ExtraTranslationPolicy,
    MissingTranslationPolicy,
    OfficeExportOptions,
    OfficeImportOptions,
    OfficeProtocolError,
    OfficeReinsertionError,
    OfficeWarning,
    OfficeWorkerError,
)

DONE = {"type": 22, "payload": {"required": {}}}


def start(fingerprint):
    return {"type": 16, "payload": {"required": {"source_fingerprint": fingerprint}}}


def unit(unit_id, source="Text"):
    return {"type": 17, "payload": {"required": {"unit_id": unit_id, "source": source}}}


def warning(code="w", **optional):
    payload = {"required": {"code": code, "message": "m"}}
    if optional:
        payload["optional"] = optional
    return {"type": 18, "payload": payload}


def result(**required):
    return {"type": 20, "payload": {"required": required}}


@pytest.fixture
def standin(tmp_path, monkeypatch):
    yield from standin_session(tmp_path, monkeypatch)


@pytest.fixture
def encoded(monkeypatch):
    """The types of the frames the client encodes, in order: counted as they are encoded, since
    a worker discarded at a failure may not have read the last ones yet."""
    types = []
    real_encode = session.encode_frame

    def encode(frame, limit):
        types.append(frame.frame_type)
        return real_encode(frame, limit)

    monkeypatch.setattr(session, "encode_frame", encode)
    return types


@pytest.fixture
def source(tmp_path):
    path = tmp_path / "source.docx"
    path.write_bytes(b"PK\x03\x04 package")
    return path


def extract(options=None):
    return worker.extract_with_worker(
        "in.pptx", "pptx", "en", "de", options or OfficeImportOptions()
    )


def lazy():
    return worker.extract_with_worker_iter("in.pptx", "pptx", "en", "de", OfficeImportOptions())


# ---- extraction --------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("reply", "fingerprint", "ids"),
    [
        ([start("sha256:a"), DONE], "sha256:a", []),
        ([unit("u1"), DONE], "", ["u1"]),
        (
            [start("sha256:a"), unit("u1"), start("sha256:b"), unit("u2"), DONE],
            "sha256:b",
            ["u1", "u2"],
        ),
        ([{"type": 16, "payload": {"required": {}}}, DONE], "", []),
        ([warning(), unit("u1"), warning(unit_id="u1", part=None), DONE], "", ["u1"]),
    ],
)
def test_extraction_replies(standin, reply, fingerprint, ids):
    standin.reply(reply)
    got_fingerprint, units = extract()
    assert (got_fingerprint, [unit_id for unit_id, _ in units]) == (fingerprint, ids)
    assert [unit_id for unit_id, _ in lazy()] == ids
    assert len(standin.starts()) == 1  # both forms reused the one worker


def test_the_extraction_request(standin):
    standin.reply([DONE])
    extract(OfficeExportOptions(max_unit_bytes=5, include_comments=False))
    request = standin.frames()[1]
    assert request["type"] == 3 and request["flags"] == 1
    assert list(request["payload"]) == ["required"]
    required = request["payload"]["required"]
    assert list(required) == ["format", "source_path", "source_locale", "target_locale", "options"]
    assert required["format"] == "pptx" and required["source_path"] == "in.pptx"
    assert (required["source_locale"], required["target_locale"]) == ("en", "de")
    # An export record handed to an extraction sends its export members too.
    assert len(required["options"]) == 26
    assert required["options"]["max_unit_bytes"] == 5
    assert required["options"]["include_comments"] is False


@pytest.mark.parametrize(
    ("reply", "error", "message"),
    [
        ([{"type": 19, "payload": {}}], OfficeProtocolError, "Unexpected Office worker frame: 19"),
        ([result()], OfficeProtocolError, "Unexpected Office worker frame: 20"),
        ([{"type": 2, "payload": {}}], OfficeProtocolError, "Unexpected Office worker frame: 2"),
        ([dict(DONE, id="other")], OfficeProtocolError, "Office worker request ID mismatch"),
        (
            [{"type": 21, "payload": {"required": {"message": "Bad package"}}}],
            OfficeWorkerError,
            "Bad package",
        ),
        (
            [{"type": 21, "payload": {"required": {"message": 5}}}],
            OfficeWorkerError,
            "Office worker error",
        ),
        ([{"type": 21, "payload": {}}], OfficeWorkerError, "Office worker error"),
        (
            [{"type": 17, "payload": {"required": []}}],
            OfficeProtocolError,
            "Office unit payload is missing required fields",
        ),
        (
            [{"type": 18, "payload": {"required": {"code": "c"}}}],
            OfficeProtocolError,
            "Office worker warning is missing code or message",
        ),
        (
            [{"type": 16, "payload": {}}],
            OfficeProtocolError,
            "Office worker frame is missing required object",
        ),
    ],
)
def test_extraction_failures_discard_the_worker(standin, reply, error, message):
    standin.reply([unit("u0"), *reply, DONE])
    with pytest.raises(error) as caught:
        extract()
    assert str(caught.value) == message
    assert worker._persistent_worker_pid() is None
    standin.reply([DONE])
    extract()
    assert len(standin.starts()) == 2


def test_the_lazy_form_ignores_the_start_payload(standin):
    standin.reply([{"type": 16, "payload": {}}, unit("u1"), DONE])
    assert [unit_id for unit_id, _ in lazy()] == ["u1"]


def test_the_lazy_form_starts_nothing_until_asked_and_discards_when_closed(standin):
    standin.reply([unit("u1"), unit("u2"), DONE])
    dropped = lazy()
    del dropped
    assert standin.starts() == []
    assert not worker._WORKER_LOCK.locked()
    items = lazy()
    assert next(items)[0] == "u1"
    assert worker._WORKER_LOCK.locked()  # held while the consumer works between units
    items.close()
    assert not worker._WORKER_LOCK.locked()
    assert worker._persistent_worker_pid() is None
    assert len(standin.starts()) == 1


# ---- reinsertion -------------------------------------------------------------------------


def reinsert(source, translations, options=None, locale="de", output=None):
    output = output or source.with_name("out.docx")
    return worker.reinsert_with_worker(
        source, output, "docx", translations, locale, options or OfficeExportOptions()
    )


def test_the_reinsertion_frames(standin, source):
    translations = {
        "b": Data(source="B", target="legacy", targets={"de": TargetData(text="Bee")}),
        "a": Data(source="A", target=None, extensions={"office.part": "word/document.xml"}),
    }
    output = source.with_name("out.docx")
    outcome = reinsert(source, translations, output=output)
    frames = standin.frames()
    assert [frame["type"] for frame in frames] == [1, 4, 5, 5, 6]
    assert len({frame["id"] for frame in frames[1:]}) == 1
    request = frames[1]["payload"]
    assert list(request) == ["required"]
    assert list(request["required"]) == [
        "format",
        "source_path",
        "output_path",
        "target_locale",
        "options",
    ]
    assert request["required"]["output_path"] == str(output)
    assert list(request["required"]["options"])[22:] == [
        "max_translation_units",
        "max_translation_bytes",
        "missing_translation_policy",
        "extra_translation_policy",
    ]
    assert [frame["payload"] for frame in frames[2:4]] == [
        {
            "required": {"unit_id": "b", "source": "B", "target": "Bee"},
            "optional": {"target_locale": "de", "extensions": {}},
        },
        {
            "required": {"unit_id": "a", "source": "A", "target": ""},
            "optional": {"target_locale": "de", "extensions": {"office.part": "word/document.xml"}},
        },
    ]
    assert frames[4]["payload"] == {"required": {}}
    assert outcome.output_path is output
    assert (outcome.units_written, outcome.output_bytes) == (2, output.stat().st_size)
    assert outcome.source_fingerprint == "sha256:standin" and outcome.warnings == ()


def test_the_options_object_follows_the_record(standin, source):
    reinsert(
        source,
        {},
        OfficeExportOptions(
            max_compression_ratio=7, missing_translation_policy=MissingTranslationPolicy.ERROR
        ),
    )
    options = standin.frames()[1]["payload"]["required"]["options"]
    assert json.dumps(options["max_compression_ratio"]) == "7.0"
    assert options["missing_translation_policy"] == "error"
    assert options["extra_translation_policy"] == "warn"
    assert {"timeout_seconds", "validation_mode", "tag_mismatch_policy"}.isdisjoint(options)
    assert list(worker._options_payload(OfficeImportOptions())) == list(options)[:22]


@pytest.mark.parametrize(
    ("reply", "written", "fingerprint", "size", "codes"),
    [
        ([result(units_written=1), DONE], 1, "", 0, []),
        (
            [
                warning("a"),
                result(units_written="12", source_fingerprint="f", output_bytes=9),
                warning("b"),
                DONE,
            ],
            12,
            "f",
            9,
            ["a", "b"],
        ),
        (
            [result(units_written=3), result(units_written=12.5, output_bytes=True), DONE],
            0,
            "",
            1,
            [],
        ),
    ],
)
def test_reinsertion_replies(standin, source, reply, written, fingerprint, size, codes):
    standin.reply(reply)
    outcome = reinsert(source, {})
    assert (outcome.units_written, outcome.source_fingerprint, outcome.output_bytes) == (
        written,
        fingerprint,
        size,
    )
    assert [item.code for item in outcome.warnings] == codes


@pytest.mark.parametrize(
    ("reply", "error", "message"),
    [
        ([DONE], OfficeProtocolError, "Office worker completed reinsertion without a result frame"),
        (
            [{"type": 20, "payload": {"required": 1}}],
            OfficeProtocolError,
            "Office worker frame is missing required object",
        ),
        ([{"type": 17, "payload": {}}], OfficeProtocolError, "Unexpected Office worker frame: 17"),
        ([dict(result(), id="other")], OfficeProtocolError, "Office worker request ID mismatch"),
        (
            [{"type": 21, "payload": {"required": {"message": "Locked"}}}],
            OfficeWorkerError,
            "Locked",
        ),
        ([result(units_written="many"), DONE], ValueError, None),
    ],
)
def test_reinsertion_failures(standin, source, reply, error, message):
    standin.reply(reply)
    with pytest.raises(error) as caught:
        reinsert(source, {})
    if message is not None:
        assert str(caught.value) == message
    assert worker._persistent_worker_pid() is None


@pytest.mark.parametrize(
    ("optional", "expected"),
    [
        (None, OfficeWarning("w", "m")),
        (
            {"unit_id": "u", "part": "p", "extensions": {"k": "v"}},
            OfficeWarning("w", "m", "u", "p", {"k": "v"}),
        ),
        ({"extensions": None, "unit_id": None}, OfficeWarning("w", "m")),
        ({"extensions": {"k": 1}}, "Office worker warning extension is not a string pair"),
        ({"extensions": []}, "Office worker warning extensions value is not an object"),
        ({"unit_id": 3}, "Office worker optional field is not a string: unit_id"),
        ({"part": False}, "Office worker optional field is not a string: part"),
        ("x", "Office worker warning optional value is not an object"),
    ],
)
def test_warning_payloads(optional, expected):
    payload = {"required": {"code": "w", "message": "m"}}
    if optional is not None:
        payload["optional"] = optional
    if isinstance(expected, str):
        with pytest.raises(OfficeProtocolError, match=f"^{expected}$"):
            worker._warning_from_payload(payload)
    else:
        assert worker._warning_from_payload(payload) == expected


class Translations:
    """A lazy sequence of translations that records whether it was closed."""

    def __init__(self, items):
        self.items = iter(items)
        self.closed = False
        self.taken = 0

    def __iter__(self):
        return self

    def __next__(self):
        self.taken += 1
        return next(self.items)

    def close(self):
        self.closed = True


@pytest.mark.parametrize(
    ("options", "translations", "message", "sent"),
    [
        (
            OfficeExportOptions(max_translation_units=2),
            [("a", Data(source="")), ("b", Data(source=""))],
            None,
            2,
        ),
        (
            OfficeExportOptions(max_translation_units=2),
            [("a", Data(source=""))] * 3,
            "Office translations exceed max_translation_units (2)",
            2,
        ),
        (
            OfficeExportOptions(max_text_unit_chars=3),
            [("a", Data(source="", target="äöü"))],
            None,
            1,
        ),
        (
            OfficeExportOptions(max_text_unit_chars=3),
            [("a", Data(source="", target="äöüx"))],
            "Office translation exceeds max_text_unit_chars",
            0,
        ),
        # "ab" + "é" + "ü" = 2 + 2 + 2 bytes; a translation of None counts as empty
        (
            OfficeExportOptions(max_translation_bytes=6),
            [("ab", Data(source="é", target="ü"))],
            None,
            1,
        ),
        (
            OfficeExportOptions(max_translation_bytes=5),
            [("ab", Data(source="é", target="ü"))],
            "Office translations exceed max_translation_bytes (5)",
            0,
        ),
        (
            OfficeExportOptions(max_translation_bytes=4),
            [("ab", Data(source="é", target=None))],
            None,
            1,
        ),
    ],
)
def test_translation_limits(standin, source, options, translations, message, sent, encoded):
    items = Translations(translations)
    if message is None:
        reinsert(source, items, options)
    else:
        with pytest.raises(
            OfficeReinsertionError, match=f"^{message}$".replace("(", r"\(").replace(")", r"\)")
        ):
            reinsert(source, items, options)
        assert worker._persistent_worker_pid() is None
    assert encoded.count(5) == sent
    assert items.closed


@pytest.mark.parametrize(
    ("unit_id", "unit", "named"),
    [
        ("docx:body:p/0", Data(source="Open", target="Ouv\ud800rir"), "docx:body:p/0"),
        ("docx:body:p/0", Data(source="Op\ud800en", target="Ouvrir"), "docx:body:p/0"),
        ("extra\ud800", Data(source="Open", target="Ouvrir"), "extra\ud800"),
    ],
    ids=["target", "source", "id"],
)
def test_a_unit_the_frames_cannot_encode_is_named_with_the_output(
    standin, tmp_path, encoded, unit_id, unit, named
):
    # The worker's payload carries the unit's id, source and translation as UTF-8.
    from office_packages import docx_package, word_body, word_paragraph

    from pavix.data.structure import BaseStructure
    from pavix.office import export_docx

    package = tmp_path / "package.docx"
    package.write_bytes(docx_package(word_body(word_paragraph("Open"))))
    output = tmp_path / "out.docx"
    output.write_bytes(b"previous")
    fine = Data(source="Close", target="Fermer")
    document = BaseStructure("en", "fr", {"fine": fine, unit_id: unit})
    with pytest.raises(OfficeReinsertionError) as refused:
        export_docx(document, output, source_docx=package)
    assert str(refused.value) == (
        f"nothing was written to {str(output)!r}: unit {named!r} holds a lone surrogate, "
        "which UTF-8 cannot encode"
    )
    assert encoded == [1, 4, 5]  # the worker met the unit before it, never this one
    assert output.read_bytes() == b"previous"
    assert sorted(path.name for path in tmp_path.glob("*.docx")) == ["out.docx", "package.docx"]


@pytest.mark.parametrize(
    "name", ["max_text_unit_chars", "max_translation_units", "max_translation_bytes"]
)
def test_limits_below_one_fail_before_the_worker(standin, source, name):
    items = Translations([])
    with pytest.raises(OfficeReinsertionError, match=f"^{name} must be at least 1$"):
        reinsert(source, items, OfficeExportOptions(**{name: 0}))
    assert standin.starts() == [] and items.closed


# ---- frames on the pipes -----------------------------------------------------------------


def header_hex(kind, length, *, request="same"):
    """A raw header for the stand-in; "same" is swapped for the request's id by the test."""
    return struct.pack(">4sHHHH16sI", b"PXO1", 1, 0, kind, 1, b"\0" * 16, length).hex()


def test_a_declared_length_over_the_limit_is_refused_before_its_payload(standin):
    # The worker announces 2 GiB and then sends nothing: waiting for the payload would end
    # in the idle timeout, refusing the header does not.
    standin.reply([{"raw": header_hex(17, 2**31)}, {"hang": True}])
    with pytest.raises(
        OfficeProtocolError, match="^Office protocol frame exceeds max_frame_bytes$"
    ):
        extract(OfficeImportOptions(idle_timeout_seconds=600, timeout_seconds=600))
    assert worker._persistent_worker_pid() is None


def test_an_empty_payload_is_the_json_readers_error(standin):
    standin.reply([{"raw": header_hex(17, 0)}])
    with pytest.raises(json.JSONDecodeError):
        extract()


def test_large_frames_cross_the_pipes_whole_in_both_directions(standin, source):
    big = "Ünïcödé " * 60000  # 600 kB of UTF-8, far beyond one pipe buffer
    standin.reply([unit("u", big), DONE])
    _, units = extract()
    assert units[0][1].source == big
    retire = worker._persistent_worker_pid()
    standin.reply([result(units_written=1), DONE])
    reinsert(source, {"u": Data(source=big, target=big[::-1])})
    assert standin.frames()[-2]["payload"]["required"]["target"] == big[::-1]
    assert worker._persistent_worker_pid() == retire


@pytest.mark.parametrize(
    ("value", "count"), [(5, 5), ("5", 5), (True, 1), (False, 0), (5.5, 0), (None, 0), ({}, 0)]
)
def test_counts_in_replies(value, count):
    assert worker._int_value(value) == count


SENT_OPTIONS = (
    "max_frame_bytes max_unit_bytes max_zip_entries max_compressed_bytes "
    "max_uncompressed_bytes max_compression_ratio max_text_unit_chars include_headers_footers "
    "include_comments include_slides include_speaker_notes include_notes include_slide_masters "
    "include_slide_layouts include_notes_masters include_handout_masters "
    "include_master_layout_content include_alt_text include_charts include_diagrams "
    "include_document_metadata include_hidden_slides"
).split()
SENT_EXPORT_OPTIONS = [
    "max_translation_units",
    "max_translation_bytes",
    "missing_translation_policy",
    "extra_translation_policy",
]


def test_every_option_is_forwarded_under_its_own_name():
    # Every value differs from its default and from the others of its kind, so a member
    # filled from the wrong field shows.
    changed = {}
    for index, field in enumerate(dataclasses.fields(OfficeExportOptions)):
        default = field.default
        if isinstance(default, bool):
            changed[field.name] = index % 2 == 0
        elif isinstance(default, (int, float)) and not isinstance(default, enum.Enum):
            changed[field.name] = type(default)(1000 + index)
    changed["missing_translation_policy"] = MissingTranslationPolicy.WARN
    changed["extra_translation_policy"] = ExtraTranslationPolicy.ERROR
    options = OfficeExportOptions(**changed)
    payload = worker._options_payload(options)
    assert list(payload) == SENT_OPTIONS + SENT_EXPORT_OPTIONS
    for name in SENT_OPTIONS + SENT_EXPORT_OPTIONS[:2]:
        assert payload[name] == getattr(options, name), name
    assert payload["missing_translation_policy"] == "warn"
    assert payload["extra_translation_policy"] == "error"
    assert type(payload["max_compression_ratio"]) is float
    shared = OfficeImportOptions(**{name: changed[name] for name in SENT_OPTIONS})
    assert worker._options_payload(shared) == {name: payload[name] for name in SENT_OPTIONS}
