"""Caches never keep huge caller texts: peak memory stays bounded over many big calls."""

import os
import subprocess
import sys

import pytest

# The address sanitizer's shadow memory and quarantine inflate peak memory several times over.
pytestmark = pytest.mark.skipif(
    os.environ.get("PAVIX_SANITIZE") == "1", reason="peak memory is not comparable under ASan"
)

# Each script makes 30 calls with distinct arguments of about 10 MB, which a cache keeping
# them would hold as gigabytes (for the pattern memo: many distinct patterns just short of
# its old size bound), and prints the peak resident size in MB.
CALLS = {
    "locale cache": (
        "from pavix.messages import plural_category as f\n"
        "for i in range(30):\n"
        "    f('x%d' % i + 'a' * 10**7, 1)\n"
    ),
    "Plural-Forms cache": (
        "from pavix.messages import parse_gettext_plural_forms as f\n"
        "for i in range(30):\n"
        "    f('nplurals=2; plural=n != %d;' % i + ' ' * 10**7)\n"
    ),
    "condition cache": (
        "from pavix.messages.plural_rules import _parse_rule as f\n"
        "for i in range(30):\n"
        "    f('n = %d' % i + ' ' * 10**7)\n"
    ),
    "pattern memo": (
        "from pavix.messages import format_message as f\n"
        "for i in range(2000):\n"
        "    f('{x} %d' % i + 'a' * 60000, {'x': 1}, locale='en')\n"
    ),
    "argument values": (
        "from pavix.messages import format_message as f\n"
        "for i in range(30):\n"
        "    f('{x}', {'x': 'x%d' % i + 'a' * 10**7}, locale='en')\n"
    ),
}
# The high-water mark of the script's own process image (ru_maxrss would include pytest's,
# as it survives the exec that starts the script).
PEAK = (
    "import re\n"
    "status = open('/proc/self/status').read()\n"
    "print(int(re.search(r'VmHWM:\\s*(\\d+)', status).group(1)) // 1024)\n"
)


@pytest.mark.parametrize("script", CALLS.values(), ids=CALLS.keys())
def test_peak_memory_of_many_big_calls(script):
    result = subprocess.run(
        [sys.executable, "-c", script + PEAK], capture_output=True, text=True, timeout=300
    )
    assert result.returncode == 0, result.stderr
    assert int(result.stdout.split()[-1]) < 200
