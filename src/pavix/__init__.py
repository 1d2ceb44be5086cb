"""pavix: localisation toolkit."""
