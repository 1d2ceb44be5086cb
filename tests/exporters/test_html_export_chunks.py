"""Both passes over a page parse it as it arrives: a chunk that ends inside a quoted
attribute value must not hold the rest of the page back until the input ends."""

import io

from pavix.parsers.html.extraction import HtmlExtractor

ROWS = 100_000
PAGE = (
    "<html><body>"
    + "".join(f'<p>Para {i} <img src="i.png" alt="image {i}"></p>\n' for i in range(ROWS))
).encode()


class CountingStream:
    def __init__(self, data):
        self._data = io.BytesIO(data)
        self.read_bytes = 0

    def read(self, size):
        chunk = self._data.read(size)
        self.read_bytes += len(chunk)
        return chunk


def test_units_come_out_while_the_page_is_still_being_read():
    stream = CountingStream(PAGE)
    line_ends = [at for at, byte in enumerate(PAGE) if byte == ord("\n")]
    count = 0
    for count, (unit_id, _) in enumerate(HtmlExtractor(stream)._extract(), 1):
        row = (count - 1) // 2
        # Never more than a few chunks read ahead of the unit's own row.
        assert stream.read_bytes <= line_ends[row] + (1 << 20), unit_id
    assert count == 2 * ROWS
