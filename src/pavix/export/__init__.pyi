# Written from pavix/export/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.export import async_ as async_
from pavix.parse.write import csv as csv
from pavix.parse.write import docx as docx
from pavix.parse.write import html as html
from pavix.parse.write import idml as idml
from pavix.parse.write import json as json
from pavix.parse.write import json_i18n as json_i18n
from pavix.parse.write import pavix as pavix
from pavix.parse.write import po as po
from pavix.parse.write import pptx as pptx
from pavix.parse.write import regen as regen
from pavix.parse.write import tmx as tmx
from pavix.parse.write import xliff as xliff
from pavix.parse.write import xlsx as xlsx

__all__ = [
    "async_",
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "regen",
    "tmx",
    "xliff",
    "xlsx",
]
