# A typed program using pavix as its README shows, checked by mypy --strict (never run:
# test_typed_user_script.py type-checks it). Each line marked "mistake: <code>" is one a
# user makes; mypy must report it with that code, and report no other line.
from pathlib import Path

import pavix.parse
import pavix.stream
from pavix.data.structure import TargetData, TranslationStatus
from pavix.exporters.docx import export_docx
from pavix.office import export_docx as office_export_docx
from pavix.office.options import OfficeExportOptions
from pavix.parse import write

catalogue = pavix.parse.po(Path("messages.po"), "en", "de", progress=False)
for unit_id, unit in catalogue.data.items():
    if unit.target is None:
        unit.status = TranslationStatus.NEW
    for locale, target in unit.targets.items():
        print(unit_id, locale, target.text)
write.po(catalogue, Path("messages.out.po"))
write.regen.po(catalogue, "messages.po", Path("messages.regenerated.po"))
guide = pavix.parse.docx("guide.docx", "en", "de")
result = write.docx(guide, "guide.de.docx", "guide.docx", options=OfficeExportOptions())
print(result.units_written)
streamed = pavix.stream.po("messages.po")
for unit_id, unit in streamed.items:
    print(unit_id, unit.source)

write.po("messages.out.po", catalogue)  # mistake: arg-type
write.regen.po(catalogue, open("messages.po"), "out.po")  # mistake: arg-type
write.xlsx(catalogue, "review.xlsx", column_order=["source", "target"])  # mistake: arg-type
catalogue.data["Hello"].status = "translated"  # mistake: assignment
catalogue.data["Hello"].targets["de"] = TargetData("Hallo", status="done")  # mistake: arg-type
for entry in catalogue.data:
    print(entry.source)  # mistake: attr-defined
for unit_id, unit in catalogue.data.items():
    print(unit_id, unit.target.upper())  # mistake: union-attr
catalogue.data["Goodbye"] = "Auf Wiedersehen"  # mistake: assignment
print(catalogue.data["Hello"].targets["de"].text.strip())  # mistake: union-attr
for unit_id, unit in streamed.items:
    print(unit_id, unit.sorce)  # mistake: attr-defined
write.docx(guide, "guide.de.docx", source_docx=Path("guide.docx").stat())  # mistake: arg-type
written: Path = write.docx(guide, "guide.de.docx", "guide.docx")  # mistake: assignment
write.pptx(guide, "slides.pptx", "slides.pptx", options={"worker": False})  # mistake: arg-type
export_docx(guide, "guide.de.docx", Path("guide.docx").stat())  # mistake: arg-type
office_export_docx(guide, "guide.de.docx", options={"keep": True})  # mistake: arg-type
