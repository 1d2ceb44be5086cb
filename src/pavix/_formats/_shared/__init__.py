"""What several formats share: the XML root check, the XML regeneration limits, the sheet
reader."""
