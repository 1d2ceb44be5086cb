import os
import re
import subprocess
import sys
import textwrap

import pytest

from pavix._reporting.logger import setup_logger


def run_python(code, env=None):
    return subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        check=True,
        env=env,
    )


@pytest.mark.parametrize("zone", [None, "Etc/GMT-14", "Etc/GMT+12"])
def test_info_record_is_one_utc_line_on_stdout(zone):
    env = dict(os.environ)
    if zone:
        env["TZ"] = zone
    result = run_python(
        """
        import time
        from pavix.core.logger import logger, setup_logger
        setup_logger()
        stamp = lambda: time.strftime("%Y-%m-%dT%H:%M", time.gmtime())
        before = stamp()
        logger.info("hello there")
        logger.debug("not shown")
        print(before, stamp())
    """,
        env,
    )
    line, utc_minutes = result.stdout.splitlines()
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ - pavix - INFO - hello there", line)
    assert line[:16] in utc_minutes.split()
    assert result.stderr == ""


def test_configured_once_per_name():
    # In a fresh interpreter: the test runner itself gives the root logger handlers.
    result = run_python("""
        import logging
        from pavix._reporting.logger import logger, setup_logger
        other = setup_logger("pavix-other")
        print(setup_logger() is logger, setup_logger("pavix") is logger, len(logger.handlers),
              logger.level == logging.INFO, logger.propagate, other is not logger,
              len(other.handlers), len(logger.handlers))
    """)
    assert result.stdout.split() == ["True", "True", "1", "True", "False", "True", "1", "1"]


def test_application_root_handler_wins():
    result = run_python("""
        import logging, sys
        logging.basicConfig(stream=sys.stdout, format="APP %(name)s %(message)s",
                            level=logging.INFO)
        from pavix._reporting.logger import logger
        print(len(logger.handlers), logger.level, logger.propagate)
        logger.info("through the application")
    """)
    assert result.stdout.splitlines() == ["0 0 True", "APP pavix through the application"]


def test_name_must_be_text():
    with pytest.raises(TypeError, match="str object expected; got int"):
        setup_logger(3)


def test_loading_any_part_of_the_package_sets_nothing_up():
    # Every module pavix has loaded by the end, the memory's and the public logger's among
    # them: the logger is as logging made it, and an INFO line goes nowhere.
    result = run_python("""
        import logging, sys
        import pavix, pavix.core.logger, pavix.database, pavix.db.operations
        from pavix._reporting.logger import logger
        logger.info("not shown")
        loaded = [name for name in sys.modules if name.startswith("pavix.db.")]
        print(logger.level, len(logger.handlers), logger.propagate, len(loaded) > 5)
    """)
    assert result.stdout.split() == ["0", "0", "True", "True"]
    assert result.stderr == ""


def test_a_level_the_caller_set_before_setting_up_stays():
    result = run_python("""
        import logging
        logging.getLogger("pavix").setLevel(logging.WARNING)
        from pavix.core.logger import logger, setup_logger
        setup_logger()
        print(logger.level, len(logger.handlers), logger.propagate)
        logger.info("not shown")
        logger.warning("shown")
    """)
    assert result.stdout.splitlines()[0] == "30 1 False"
    assert [line.split(" - ", 2)[2] for line in result.stdout.splitlines()[1:]] == [
        "WARNING - shown"
    ]


def test_reading_and_regenerating_alone_leave_the_logger_as_it_was(tmp_path):
    # The tally of a regeneration, at INFO or WARNING, reaches no handler of pavix's own.
    catalogue = tmp_path / "messages.po"
    catalogue.write_text('msgid "Hello"\nmsgstr ""\n', encoding="utf-8")
    result = run_python(f"""
        import logging, pavix
        from pavix.types import BaseStructure
        original = {str(catalogue)!r}
        pavix.parse.write.regen.po(pavix.parse.po(original), original, original + ".a")
        pavix.parse.write.regen.po(BaseStructure("en", "de", {{}}), original, original + ".b")
        print(len(logging.getLogger("pavix").handlers))
    """)
    assert result.stdout.splitlines() == ["0"]
