"""The Python shell takes its messages from its error table (pavix._reporting.table), and the
check (scripts/literal_python_messages.py) refuses an error that writes its text in place."""

from __future__ import annotations

import importlib.util
import string
import sys
from pathlib import Path

import pytest

from pavix._reporting.table import ErrorCode, error_text, exception_class, make_error

_REPO = Path(__file__).resolve().parents[2]


def _load_check():
    spec = importlib.util.spec_from_file_location(
        "_pavix_literal_python_messages", _REPO / "scripts" / "literal_python_messages.py"
    )
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module
    spec.loader.exec_module(module)
    return module


check = _load_check()


def _run(tmp_path, code: str) -> tuple[int, str]:
    source = tmp_path / "module.py"
    source.write_text(f"def f(name, error):\n    {code}\n    return name\n", encoding="utf-8")
    return check.main([str(tmp_path)]), str(source)


@pytest.mark.parametrize(
    "code",
    [
        'raise ValueError("threshold must be between 0.0 and 1.0")',
        'raise TypeError(f"{name} must be str")',
        'raise ValueError("unsafe locale: " + name) from None',
        'raise ValueError("bad %s" % name)',
        'raise ValueError("bad {}".format(name))',
        'raise OfficeReinsertionError(message=f"no {name}")',
        'raise _integrity_error(f"dangling code {name!r}")',
        'raise ValueError(\n        "spread over"\n        " two lines"\n    )',
        'return TimeoutError(f"no connection of pool {name!r} came free")',
        'failure = errors.OfficeWorkerError("Office worker error")',
        'return RuntimeException("the source changed")',
        'raise refusal(error_text("no locale: "), argument="x")',
        'raise refusal(ErrorKind.single_path, "no locale for {}".format(name))',
    ],
)
def test_a_message_written_in_place_fails_the_check(tmp_path, capsys, code):
    status, source = _run(tmp_path, code)
    assert status == 1
    assert f"{source}:2:" in capsys.readouterr().out


@pytest.mark.parametrize(
    "code",
    [
        "raise make_error(ErrorCode.workers_must_not_exceed, name)",
        'raise make_error(ErrorCode.regeneration_unplaced, "HTML", name, ", ".join(name))',
        "raise KeyError(name)",
        "raise AttributeError(name)",
        "raise",
        "raise error from None",
        "raise OSError(errno.ENOTDIR, os.strerror(errno.ENOTDIR), name)",
        "raise OfficeReinsertionError(str(error)) from None",
        '# raise ValueError("an old message")',
        "return ValueError(name)",
        'logger.error("worker failed: %s", name)',
        'return make_error(ErrorCode.memory_pool_exhausted, name, 1.5, "4")',
        'raise refusal(error_text(ErrorCode.single_path_needs_locale, "HTML"), argument="x")',
        'raise refusal(ErrorCode.single_path_needs_locale, "IDML")',
    ],
)
def test_rows_and_forms_without_a_text_pass(tmp_path, capsys, code):
    status, _ = _run(tmp_path, code)
    assert status == 0, capsys.readouterr().out


def test_the_package_holds_no_message_in_place(capsys):
    assert check.main([]) == 0, capsys.readouterr().out


def test_the_table_module_itself_is_not_checked(tmp_path):
    assert check.source_files([check.TABLE]) == []


@pytest.mark.parametrize("code", list(ErrorCode), ids=lambda code: code.name)
def test_every_row_raises_an_exception_class_with_a_well_formed_text(code):
    assert issubclass(exception_class(code), BaseException)
    fields = [field for _, field, _, _ in string.Formatter().parse(code.value[1])]
    assert all(field == "" for field in fields if field is not None), "slots are positional {}"


def test_no_two_rows_share_a_class_and_text():
    # An enum member with a value already taken would silently become an alias of it.
    assert len(ErrorCode.__members__) == len(list(ErrorCode))


@pytest.mark.parametrize(
    ("code", "arguments", "cls", "text"),
    [
        (ErrorCode.workers_must_not_exceed, (8,), ValueError, "workers must not exceed 8"),
        (
            ErrorCode.unknown_cldr_plural_operand,
            ("x'y",),
            ValueError,
            'Unknown CLDR plural operand "x\'y"',
        ),
        (
            ErrorCode.raw_string_dangling_code,
            ("c1",),
            "pavix.types.content.TagIntegrityError",
            "raw string contains dangling inline code 'c1'",
        ),
    ],
)
def test_a_row_raises_its_class_with_its_slots_filled(code, arguments, cls, text):
    if isinstance(cls, str):
        module, _, name = cls.rpartition(".")
        cls = getattr(importlib.import_module(module), name)
    raised = make_error(code, *arguments)
    assert type(raised) is cls
    assert str(raised) == text == error_text(code, *arguments)
