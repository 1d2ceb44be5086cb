"""A unit's projection error on the threaded TMX roads names the file and the unit, as the
serial import does."""

import pytest

from pavix import importers
from pavix.parse import TmxParallelOptions

TMX = (
    '<?xml version="1.0"?><tmx version="1.4"><header srclang="en" creationtool="t" '
    'creationtoolversion="1" segtype="sentence" o-tmf="x" adminlang="en" datatype="plaintext"/>'
    "<body>\n"
    '<tu tuid="a"><tuv xml:lang="en"><seg>fine %s</seg></tuv></tu>\n'
    '<tu tuid="b"><tuv xml:lang="en"><seg>{seg}</seg></tuv></tu>\n'
    '<tu tuid="c"><tuv xml:lang="en"><seg>after</seg></tuv></tu>\n'
    "</body></tmx>"
)
# One more inline code than a unit may hold: as markup, and as format placeholders that the
# projection turns into codes.
CODES = "".join(f'<ph x="{i}">{{{i}}}</ph>' for i in range(4097))
PLACEHOLDERS = "%s " * 4097


def read_all(importer, path, options):
    if importer is importers.import_tmx_parallel:
        return importer(str(path), options=options, progress=False)
    return list(importer(str(path), options=options).items)


@pytest.mark.parametrize("importer", [importers.import_tmx_parallel, importers.stream_tmx_parallel])
@pytest.mark.parametrize(
    "options",
    [
        # the pool, each unit a batch of its own
        TmxParallelOptions(workers=2, batch_units=1),
        # the pool, all units in one batch (the failing unit found inside the batch)
        TmxParallelOptions(workers=2, batch_units=100),
        # one worker: the units are projected as a stream on the calling thread
        TmxParallelOptions(workers=1),
        # automatic: the sample's work decides between the two
        None,
    ],
    ids=["pool-single", "pool-batch", "one-worker", "automatic"],
)
@pytest.mark.parametrize("codes", [CODES, PLACEHOLDERS], ids=["markup", "placeholders"])
def test_a_unit_with_too_many_inline_codes_is_named(tmp_path, importer, options, codes):
    path = tmp_path / "doc.tmx"
    path.write_text(TMX.format(seg="x" + codes), encoding="utf-8")
    with pytest.raises(ValueError) as raised:
        read_all(importer, path, options)
    assert str(raised.value) == f"{path}: placeholder occurrence limit 4096 exceeded"
    assert raised.value.__notes__ == [f'{path}: in translation unit "b"']


def test_a_file_without_a_failing_unit_reads_whole(tmp_path):
    path = tmp_path / "doc.tmx"
    path.write_text(TMX.format(seg="x %d"), encoding="utf-8")
    options = TmxParallelOptions(workers=2, batch_units=1)
    parallel = importers.import_tmx_parallel(str(path), options=options, progress=False)
    assert parallel.data == importers.import_tmx(str(path), progress=False).data
