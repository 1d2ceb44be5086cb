"""Small TMX files written from their translation units."""


def write_tmx(path, units: str):
    """Writes `units` (the <tu> elements, as text) into a TMX 1.4 body at `path`."""
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header srclang="en"'
        ' datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t"'
        f' creationtoolversion="1" o-tmf="t"/><body>{units}</body></tmx>',
        encoding="utf-8",
    )
    return path
