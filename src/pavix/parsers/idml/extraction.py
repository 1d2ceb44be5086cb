"""Re-exports ``pavix._formats.idml.reader`` under its public path."""

from pavix._formats.idml.reader import _MAX_COMPRESSED_BYTES as _MAX_COMPRESSED_BYTES
from pavix._formats.idml.reader import _MAX_COMPRESSION_RATIO as _MAX_COMPRESSION_RATIO
from pavix._formats.idml.reader import _MAX_MEMBER_BYTES as _MAX_MEMBER_BYTES
from pavix._formats.idml.reader import _MAX_MEMBER_NAME_BYTES as _MAX_MEMBER_NAME_BYTES
from pavix._formats.idml.reader import _MAX_STORY_BYTES as _MAX_STORY_BYTES
from pavix._formats.idml.reader import _MAX_UNCOMPRESSED_BYTES as _MAX_UNCOMPRESSED_BYTES
from pavix._formats.idml.reader import _MAX_ZIP_ENTRIES as _MAX_ZIP_ENTRIES
from pavix._formats.idml.reader import IdmlExtractor as IdmlExtractor
from pavix._formats.idml.reader import _is_story as _is_story
from pavix._formats.idml.reader import _validate_member_name as _validate_member_name

__all__ = ["IdmlExtractor"]
