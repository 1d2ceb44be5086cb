# Written from pavix/data/_documents.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.data.interchange_types import StringMode as StringMode

def base_to_dict(
    self,
    source_language="",
    target_language="",
    domain="",
    *,
    fields=...,
    strings=StringMode.SANITIZED,
): ...
def streaming_to_dict(
    self,
    source_language="",
    target_language="",
    domain="",
    *,
    fields=...,
    strings=StringMode.SANITIZED,
): ...
def base_split_targets(self, target_locales=..., *, include_missing=True): ...
def streaming_split_targets(self, target_locales=..., *, include_missing=True): ...
def document_methods(to_dict, split_targets): ...
