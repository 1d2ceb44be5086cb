"""import_json_i18n and import_html beside the plainest peer a user would write.

Rows (each way in a fresh interpreter, the ways of a row alternating, median and range of
PAVIX_BENCH_REPEATS runs, 5 by default; ratio = peer's seconds / pavix's, above 1 means pavix
is faster; the load average is printed, since the machine is shared):

- import_json_i18n: json.load plus a plain walk putting each string leaf in one dict under
  its dotted key;
- import_html: lxml.html.parse plus a walk taking the text of each block element.

pavix runs with its defaults and with the placeholder projection off. The inputs are the
files bench/tabular_peers.py generates from the corpus's real texts (give other paths as
arguments: a JSON catalogue, then an HTML page).
"""

import json
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

from _measured_run import print_measurement, run_measured

REPEATS = int(os.environ.get("PAVIX_BENCH_REPEATS", "5"))
TEMP = Path(tempfile.gettempdir())
OFF = {"runtime_placeholders": False, "inline_placeholders": False}
BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "title", "dt", "dd"}


def json_plain_walk(path):
    with open(path, encoding="utf-8") as handle:
        catalogue = json.load(handle)
    units = {}
    stack = [("", catalogue)]
    while stack:
        prefix, node = stack.pop()
        for name, value in node.items():
            if isinstance(value, dict):
                stack.append((prefix + name + ".", value))
            elif isinstance(value, str):
                units[prefix + name] = value
    return len(units)


def html_block_walk(path):
    import lxml.html

    texts = [
        element.text_content().strip()
        for element in lxml.html.parse(str(path)).iter()
        if isinstance(element.tag, str) and element.tag in BLOCKS
    ]
    return len([text for text in texts if text])


def measure(way, path):
    kind, _, who = way.partition(":")
    start = time.perf_counter()
    if who.startswith("pavix"):
        import pavix.importers as importers

        keywords = OFF if who == "pavix-off" else {}
        call = getattr(importers, f"import_{kind}")
        units = len(call(str(path), progress=False, **keywords).data)
    elif kind == "json_i18n":
        units = json_plain_walk(path)
    else:
        units = html_block_walk(path)
    print_measurement(units, start)


def main(arguments):
    json_path, html_path = (
        [Path(argument) for argument in arguments]
        if arguments
        else [TEMP / "pavix-bench-real-20mb.json", TEMP / "pavix-bench-real-50mb.html"]
    )
    for path in (json_path, html_path):
        if not path.exists():
            raise SystemExit(f"{path} is missing: run bench/tabular_peers.py first")
    print(f"{REPEATS} runs per way, median [min-max]; ratio = peer / pavix")
    for label, kind, path, peer in (
        ("import_json_i18n", "json_i18n", json_path, "json.load + plain walk"),
        ("import_html", "html", html_path, "lxml.html + block walk"),
    ):
        ways = ["pavix", "pavix-off", "peer"]
        seconds = {way: [] for way in ways}
        units = {}
        for _ in range(REPEATS):
            for way in ways:
                result = run_measured(__file__, f"{kind}:{way}", path)
                seconds[way].append(result["seconds"])
                units[way] = result["units"]
        median = {way: statistics.median(values) for way, values in seconds.items()}
        shown = {
            way: f"{median[way]:.2f} s [{min(values):.2f}-{max(values):.2f}]"
            for way, values in seconds.items()
        }
        load = " ".join(f"{value:.1f}" for value in os.getloadavg())
        print(
            f"{label} ({path.name}, {units['pavix']} units): pavix {shown['pavix']}, "
            f"placeholders off {shown['pavix-off']}; {peer} {shown['peer']} "
            f"({units['peer']} texts): {median['peer'] / median['pavix']:.2f}x, "
            f"off {median['peer'] / median['pavix-off']:.2f}x; load {load}",
            flush=True,
        )


if __name__ == "__main__":
    if len(sys.argv) == 3 and ":" in sys.argv[1]:
        measure(sys.argv[1], sys.argv[2])
    else:
        main(sys.argv[1:])
