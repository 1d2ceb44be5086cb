// Keeps the engine library non-empty before any engine source exists.
