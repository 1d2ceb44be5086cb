"""What several formats share: the XML root check, the XML regeneration limits, the sheet
reader of CSV and XLSX and the column rules of their options (``tabular``), the Office code
DOCX and PPTX share (``office``), the pieces every regeneration body uses, the writers'
argument checks, every format's writing functions by public name (``outputs``), and the
public home of classes and functions that public paths re-export."""
