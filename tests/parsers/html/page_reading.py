"""Reading pages through the stream input, cut into chunks of a chosen size."""

import io

from pavix.parsers.html.extraction import HtmlExtractor


class TrickleStream:
    """A binary stream whose read() hands out at most `step` bytes per call."""

    def __init__(self, data: bytes, step: int):
        self._data = io.BytesIO(data)
        self._step = step

    def read(self, size: int) -> bytes:
        return self._data.read(min(size, self._step))


def read_page(page: bytes | str, step: int = 1 << 16, **locales):
    """The raw (id, Data) pairs of a page fed `step` bytes at a time, and the extractor."""
    data = page.encode() if isinstance(page, str) else page
    extractor = HtmlExtractor(TrickleStream(data, step), **locales)
    return list(extractor._extract()), extractor
