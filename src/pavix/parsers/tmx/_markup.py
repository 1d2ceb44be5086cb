"""Re-exports ``pavix._formats.tmx.markup`` under its earlier path."""

from pavix._formats.tmx.markup import element_markup as element_markup
