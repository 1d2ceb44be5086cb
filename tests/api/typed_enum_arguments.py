# Calls a typed program makes with the enumerations' values and the options records, checked
# by mypy --strict (never run: test_typed_enum_arguments.py type-checks it). A line marked
# "mistake: <code>" passes a value the call refuses; mypy must report it with that code, and
# report no other line.
from pathlib import Path

import pavix.parse
import pavix.stream
from pavix import Pavix
from pavix.office.options import OfficeExportOptions, OfficeImportOptions
from pavix.parse import TmxParallelOptions, write
from pavix.parsers.po.extraction import PoImportMode
from pavix.tabular import ExportHeaderStyle, HeaderMode
from pavix.types import TagSyntax, UnsupportedTagPolicy

catalogue = pavix.parse.po("messages.po", "en", "de", mode="msgid_as_source")
pavix.parse.po("messages.po", mode=PoImportMode.GETTEXT)
pavix.parse.xliff("messages.xlf", tag_syntax="xliff-1.2", unsupported_tags="drop")
pavix.parse.xliff("messages.xlf", tag_syntax=TagSyntax.HTML)
pavix.stream.tmx("memory.tmx", mode="text_status", unsupported_tags=UnsupportedTagPolicy.DROP)
pavix.parse.tmx_parallel("memory.tmx", options=TmxParallelOptions(workers=2))
pavix.parse.csv("review.csv", header_mode="absent")
pavix.stream.async_.xlsx("review.xlsx", header_mode=HeaderMode.PRESENT)
pavix.parse.docx("guide.docx", "en", "de", options=OfficeImportOptions())
pavix.parse.to_dict("messages.po", strings="raw")
pavix.parse.po("messages.po", placeholder_syntaxes=["python-format", "c-printf"])
write.csv(catalogue, "review.csv", header_style="locale")
write.xlsx(catalogue, Path("review.xlsx"), header_style=ExportHeaderStyle.GENERIC)
write.docx(catalogue, "guide.de.docx", "guide.docx", options=OfficeExportOptions())
catalogue.export.csv("review.csv", header_style="generic")
Pavix.parse("messages.po", tag_syntax="html", unsupported_tags="placeholder")

pavix.parse.po("messages.po", mode="msgid")  # mistake: arg-type
pavix.stream.tmx("memory.tmx", mode="fast")  # mistake: arg-type
pavix.parse.xliff("messages.xlf", tag_syntax="markdown")  # mistake: arg-type
pavix.parse.xliff("messages.xlf", unsupported_tags="ignore")  # mistake: arg-type
pavix.parse.csv("review.csv", header_mode="yes")  # mistake: arg-type
pavix.stream.async_.xlsx("review.xlsx", header_mode="first")  # mistake: arg-type
write.csv(catalogue, "review.csv", header_style="fancy")  # mistake: arg-type
catalogue.export.xlsx("review.xlsx", header_style="locales")  # mistake: arg-type
pavix.parse.to_dict("messages.po", strings="clean")  # mistake: arg-type
pavix.parse.docx("guide.docx", "en", "de", options={"worker": False})  # mistake: arg-type
pavix.parse.tmx_parallel("memory.tmx", options={"workers": 2})  # mistake: arg-type
write.pptx(catalogue, "s.pptx", "s.pptx", options={"worker": False})  # mistake: arg-type
Pavix.parse("messages.po", tag_syntax="htm")  # mistake: arg-type
