# A typed program using pavix as its README shows, checked by mypy --strict (never run:
# test_typed_user_script.py type-checks it). Each line marked "mistake: <code>" is one a
# user makes; mypy must report it with that code, and report no other line.
from pathlib import Path

import pavix.parse
import pavix.stream
from pavix.data.structure import BaseStructure, TargetData, TranslationStatus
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
# A status is its enumeration's member or its value, as the README sets it.
catalogue.data["Hello"].status = "translated"
catalogue.data["Hello"].targets["de"] = TargetData("Hallo", status="approved")
status: TranslationStatus = catalogue.data["Hello"].status
# An Office package is read from its path, its bytes or an open binary file.
with open("guide.docx", "rb") as package:
    slides = pavix.parse.pptx(package, "en", "de")
pavix.stream.docx(Path("guide.docx").read_bytes(), "en")
documents: list[BaseStructure] = pavix.parse.files([Path("a.po"), "b.xlf"])
catalogue.export.xliff(Path("messages.xlf"), group_by_resource=True)
catalogue.regen.po("messages.po", Path("messages.regenerated.po"))
exported = guide.export.docx("guide.de.docx", "guide.docx", options=OfficeExportOptions())
regenerated = write.regen.pptx(slides, "slides.pptx", "slides.de.pptx")
print(exported.units_written, regenerated.units_written)

write.po("messages.out.po", catalogue)  # mistake: arg-type
write.regen.po(catalogue, open("messages.po"), "out.po")  # mistake: arg-type
write.xlsx(catalogue, "review.xlsx", column_order=["source", "target"])  # mistake: arg-type
catalogue.data["Hello"].status = "done"  # mistake: assignment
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
pavix.parse.docx(3, "en", "de")  # mistake: arg-type
pavix.stream.pptx(["slides.pptx"], "en")  # mistake: arg-type
pavix.parse.files([1, 2])  # mistake: list-item
first: BaseStructure = pavix.parse.files(["a.po"])  # mistake: assignment
catalogue.export.po(3)  # mistake: arg-type
catalogue.export.xlsx("review.xlsx", column_orde=("source",))  # mistake: call-arg
catalogue.regen.po("messages.po")  # mistake: call-arg
guide.export.docx("guide.de.docx", options={"worker": False})  # mistake: arg-type
shown: str = guide.regen.docx("guide.docx", "guide.de.docx")  # mistake: assignment
units: str = write.regen.docx(guide, "guide.docx", "out.docx").units_written  # mistake: assignment
level: int = catalogue.data["Hello"].status  # mistake: assignment
