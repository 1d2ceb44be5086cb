"""The stored units read back: one unit by its key, a locale pair's or a source locale's
document, and the stream of a locale pair's units. Every read runs on the reader's pool (a
stream keeps one of its connections until it ends), fetches a unit's tags, parts and comments
with the unit, and rebuilds the units natively; rows of one key come oldest first, so the
newest translation is the one kept. A unit that cannot be rebuilt raises, in a stream in its
turn, and the units after it still come."""
