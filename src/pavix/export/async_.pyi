# Written from pavix/export/async_.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.parse.write.async_ import csv as csv
from pavix.parse.write.async_ import docx as docx
from pavix.parse.write.async_ import html as html
from pavix.parse.write.async_ import idml as idml
from pavix.parse.write.async_ import json as json
from pavix.parse.write.async_ import json_i18n as json_i18n
from pavix.parse.write.async_ import pavix as pavix
from pavix.parse.write.async_ import po as po
from pavix.parse.write.async_ import pptx as pptx
from pavix.parse.write.async_ import tmx as tmx
from pavix.parse.write.async_ import xliff as xliff
from pavix.parse.write.async_ import xlsx as xlsx

__all__ = [
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "tmx",
    "xliff",
    "xlsx",
]
