"""Re-exports ``pavix._formats._shared.sheet`` under its earlier path."""

from pavix._formats._shared.sheet import TYPE_CHECKING as TYPE_CHECKING
from pavix._formats._shared.sheet import Data as Data
from pavix._formats._shared.sheet import ExtractItem as ExtractItem
from pavix._formats._shared.sheet import ProjectingExtractor as ProjectingExtractor
from pavix._formats._shared.sheet import ResolvedTabularLayout as ResolvedTabularLayout
from pavix._formats._shared.sheet import SheetExtractor as SheetExtractor
from pavix._formats._shared.sheet import TabularImportOptions as TabularImportOptions
from pavix._formats._shared.sheet import TagSyntax as TagSyntax
from pavix._formats._shared.sheet import TargetExtractRow as TargetExtractRow
from pavix._formats._shared.sheet import ensure_single_target as ensure_single_target
from pavix._formats._shared.sheet import infer_locales_from_filename as infer_locales_from_filename
from pavix._formats._shared.sheet import parse_base_lang as parse_base_lang
from pavix._formats._shared.sheet import resolve_tabular_layout as resolve_tabular_layout
