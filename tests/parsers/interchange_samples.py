"""Small TMX, XLIFF and PO files written for the tests of the native bridge."""

from xml.sax.saxutils import escape


def tmx_text(count, source="en", targets=("de",), header_source=True):
    srclang = f' srclang="{source}"' if header_source else ""
    units = "".join(
        f'<tu tuid="t{n}"><tuv xml:lang="{source}"><seg>{escape(f"Source {n}")}</seg></tuv>'
        + "".join(f'<tuv xml:lang="{t}"><seg>Ziel {n} {t}</seg></tuv>' for t in targets)
        + "</tu>"
        for n in range(count)
    )
    return (
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4">'
        f'<header creationtool="test" segtype="sentence" adminlang="en"{srclang} '
        f'datatype="text" o-tmf="test"/><body>{units}</body></tmx>'
    )


def xliff_text(count, version="1.2", source="en", target="de"):
    units = "".join(
        f'<trans-unit id="x{n}"><source>Source {n}</source><target>Ziel {n}</target></trans-unit>'
        for n in range(count)
    )
    return (
        '<?xml version="1.0" encoding="UTF-8"?>'
        f'<xliff xmlns="urn:oasis:names:tc:xliff:document:{version}" version="{version}">'
        f'<file original="f" datatype="plaintext" source-language="{source}" '
        f'target-language="{target}"><body>{units}</body></file></xliff>'
    )


def po_text(count, language="de"):
    header = (
        'msgid ""\nmsgstr ""\n'
        f'"Language: {language}\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    )
    return header + "".join(f'msgid "Source {n}"\nmsgstr "Ziel {n}"\n\n' for n in range(count))


def write(path, text):
    path.write_text(text, encoding="utf-8")
    return str(path)
