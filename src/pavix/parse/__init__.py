"""Reading documents from files (the public read functions)."""
