"""What several formats share: the XML root check, the XML regeneration limits, the sheet
reader of CSV and XLSX, the pieces every regeneration body uses, and the public home of
classes and functions that public paths re-export."""
