"""import_json_i18n and import_html beside the plainest peer a user would write: those two
rows of bench/tabular_peers.py alone, with its ways, inputs and table.

- import_json_i18n: json.load plus a plain walk putting each string leaf in one dict under
  its dotted key;
- import_html: lxml.html.parse plus a walk taking the text of each block element.

pavix runs with its defaults and with the placeholder projection off. The inputs are the
files bench/tabular_peers.py generates from the corpus's real texts, made here when missing
(give other paths as arguments: a JSON catalogue, then an HTML page).
"""

import sys
from pathlib import Path

import tabular_peers as peers

ROWS = {"import_json_i18n": "json", "import_html": "html"}


def main(arguments):
    paths = (
        dict(zip(ROWS.values(), (Path(argument) for argument in arguments), strict=True))
        if arguments
        else peers.inputs(set(ROWS.values()))
    )
    print(f"{peers.REPEATS} runs per way: median [range]; ratio = peer / pavix")
    for label, file_kind, kind, peer_ways in peers.ROWS_OF_TABLE:
        if label in ROWS:
            peers.run_row(label, paths[file_kind], kind, peer_ways)


if __name__ == "__main__":
    main(sys.argv[1:])
