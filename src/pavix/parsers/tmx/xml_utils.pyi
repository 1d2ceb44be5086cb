# Written from pavix/parsers/tmx/xml_utils.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.xml_utils import clear_element as clear_element
from pavix._formats.tmx.xml_utils import element_children as element_children
from pavix._formats.tmx.xml_utils import find_child as find_child
from pavix._formats.tmx.xml_utils import is_tag as is_tag
from pavix._formats.tmx.xml_utils import iterparse_safe as iterparse_safe
from pavix._formats.tmx.xml_utils import local_name as local_name
from pavix._formats.tmx.xml_utils import qualified_name as qualified_name
from pavix._formats.tmx.xml_utils import xml_namespace_data as xml_namespace_data

__all__ = [
    "clear_element",
    "element_children",
    "find_child",
    "is_tag",
    "iterparse_safe",
    "local_name",
    "qualified_name",
    "xml_namespace_data",
]
