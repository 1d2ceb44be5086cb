"""The translation memory, public face."""
