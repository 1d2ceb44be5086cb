"""JSON Lines: the unit stream written one compact JSON object per unit."""
