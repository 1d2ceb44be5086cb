"""Small TMX files written for the tests."""


def tmx_text(units, *, header_extra="", srclang="en"):
    """A TMX 1.4 document; ``units`` are (tuid or None, {lang: text}) pairs."""
    body = []
    for tuid, variants in units:
        attributes = f' tuid="{tuid}"' if tuid else ""
        tuvs = "".join(
            f'<tuv xml:lang="{lang}"><seg>{text}</seg></tuv>' for lang, text in variants.items()
        )
        body.append(f"<tu{attributes}>{tuvs}</tu>")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence"'
        f' o-tmf="x" adminlang="en" srclang="{srclang}" datatype="plaintext"{header_extra}/>'
        f"<body>{''.join(body)}</body></tmx>\n"
    )


def write_tmx(path, units, **options):
    path.write_text(tmx_text(units, **options), encoding="utf-8")
    return str(path)


def numbered(count, langs=("de",)):
    return [
        (f"id{i}", {"en": f"Source {i}", **{lang: f"{lang} {i}" for lang in langs}})
        for i in range(count)
    ]
