"""Re-exports ``pavix._reading.extractor`` under its earlier path."""

from pavix._reading.extractor import AsyncExtractionBridge as AsyncExtractionBridge
from pavix._reading.extractor import Data as Data
from pavix._reading.extractor import ExtractItem as ExtractItem
from pavix._reading.extractor import PlaceholderSyntaxes as PlaceholderSyntaxes
from pavix._reading.extractor import ProjectingExtractor as ProjectingExtractor
from pavix._reading.extractor import TagSyntax as TagSyntax
from pavix._reading.extractor import UnsupportedTagPolicy as UnsupportedTagPolicy
