"""The streaming XML record rewriter: one forward pass over a document of any size.

Everything outside records is copied as soon as it is read; each record (an element whose
local name is the record name, with its whole content) is collected, handed to a callback
that may change it in place, written and released, so memory stays bounded by the largest
record. The output is written again in UTF-8 with a new XML declaration; the original's
document type declaration, internal subset included, is carried over verbatim, so entity
references left unresolved in the copy keep their declarations.
"""

from __future__ import annotations

import io
import re
from collections.abc import Callable
from typing import Any

from lxml import etree

from pavix.io.atomic import atomic_output_path, raise_if_cancelled

__all__: list[str] = []

XML_NS = "http://www.w3.org/XML/1998/namespace"
_XML_PREFIX = "{" + XML_NS + "}"

_MAX_XML_RECORD_ELEMENTS = 250000
_MAX_XML_RECORD_CHARACTERS = 67108864
_MAX_XML_EPILOG_BYTES = 16777216
# The document type declaration is looked for in this much of the start of the input.
_PROLOG_BYTES = 1 << 20


def _local_name(tag: Any) -> str:
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def _validate_xml_record_size(elements: int, characters: int) -> None:
    if elements > _MAX_XML_RECORD_ELEMENTS:
        raise ValueError(f"XML record has more than {_MAX_XML_RECORD_ELEMENTS} elements")
    if characters > _MAX_XML_RECORD_CHARACTERS:
        raise ValueError("XML record exceeds its regeneration text limit")


def _output_attributes(element: Any) -> dict[str, str]:
    attributes = {}
    for name, value in element.attrib.items():
        if name.startswith(_XML_PREFIX):
            name = "xml:" + name[len(_XML_PREFIX) :]
        attributes[name] = value
    return attributes


def _local_nsmap(element: Any) -> dict[str | None, str] | None:
    parent = element.getparent()
    inherited = parent.nsmap if parent is not None else {}
    own = {
        prefix: uri
        for prefix, uri in element.nsmap.items()
        if uri != XML_NS and inherited.get(prefix) != uri
    }
    return own or None


def _clear_emitted_element(element: Any) -> None:
    element.clear(keep_tail=True)
    parent = element.getparent()
    if parent is not None:
        while element.getprevious() is not None:
            del parent[0]


def _record_bytes(record: Any) -> bytes:
    """The record serialised in place: the namespace declarations it inherits from the
    copied ancestors, which a serialisation of the record alone repeats, are left out."""
    data = etree.tostring(record, encoding="utf-8", with_tail=False)
    if data.startswith(b"<?xml"):
        data = data[data.index(b"?>") + 2 :].lstrip(b"\n")
    own = _local_nsmap(record) or {}
    end = data.index(b">")
    start_tag = data[:end]
    for prefix, uri in record.nsmap.items():
        if prefix in own or uri == XML_NS:
            continue
        name = b"xmlns" if prefix is None else b"xmlns:" + prefix.encode("utf-8")
        start_tag = start_tag.replace(b" " + name + b'="' + _attribute_text(uri) + b'"', b"", 1)
    return start_tag + data[end:]


def _attribute_text(value: str) -> bytes:
    return value.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;").encode("utf-8")


def _doctype(head: bytes) -> bytes | None:
    """The document type declaration at the start of the input, verbatim."""
    start = head.find(b"<!DOCTYPE")
    if start < 0 or b"<" in head[:start].replace(b"<?", b"").replace(b"<!--", b""):
        return None
    quote, depth = None, 0
    for position in range(start + 9, len(head)):
        byte = head[position : position + 1]
        if quote:
            if byte == quote:
                quote = None
        elif byte in (b'"', b"'"):
            quote = byte
        elif byte == b"[":
            depth += 1
        elif byte == b"]":
            depth -= 1
        elif byte == b">" and depth == 0:
            return head[start : position + 1]
    return None


def _declared_encoding(head: bytes) -> str:
    match = re.match(rb"<\?xml[^>]*?encoding\s*=\s*[\"']([A-Za-z0-9._-]+)", head)
    return match.group(1).decode("ascii") if match else "utf-8"


class _Chained(io.RawIOBase):
    """The bytes already read, then the rest of the stream."""

    def __init__(self, head: bytes, rest: Any) -> None:
        self._head, self._rest = head, rest

    def readable(self) -> bool:
        return True

    def readinto(self, buffer: Any) -> int:
        if self._head:
            count = min(len(buffer), len(self._head))
            buffer[:count] = self._head[:count]
            self._head = self._head[count:]
            return count
        data = self._rest.read(len(buffer))
        buffer[: len(data)] = data
        return len(data)


class _Frame:
    __slots__ = ("context", "element", "pending_tail", "text_written")

    def __init__(self, element: Any, context: Any) -> None:
        self.element = element
        self.context = context
        self.text_written = False
        self.pending_tail: Any = None


def _settle(writer: Any, frame: _Frame) -> None:
    """Writes what is now known of a frame: its leading text, the tail of its last child."""
    if not frame.text_written:
        frame.text_written = True
        if frame.element.text:
            writer.write(frame.element.text)
    if frame.pending_tail is not None:
        node, frame.pending_tail = frame.pending_tail, None
        if node.tail:
            writer.write(node.tail)
        _clear_emitted_element(node)


def _stream_xml_rewrite_stream(
    input_stream: Any,
    output_stream: Any,
    *,
    record_name: str,
    rewrite_record: Callable[[Any], object],
    on_start: Callable[[Any], object] | None = None,
    on_end: Callable[[Any], object] | None = None,
    cancellation: Any,
) -> None:
    head = input_stream.read(_PROLOG_BYTES)
    doctype = _doctype(head)
    events = etree.iterparse(
        _Chained(head, input_stream),
        events=("start", "end", "comment", "pi"),
        resolve_entities=False,
        no_network=True,
        load_dtd=False,
        huge_tree=False,
        remove_blank_text=False,
    )
    frames: list[_Frame] = []
    epilog: list[bytes] = []
    epilog_bytes = 0
    seen_root = False
    depth = elements = characters = 0
    with etree.xmlfile(output_stream, encoding="utf-8", buffered=False) as writer:
        writer.write_declaration()
        for event, node in events:
            raise_if_cancelled(cancellation)
            if event == "start":
                if depth:
                    depth += 1
                    elements += 1
                    characters += sum(len(k) + len(v) for k, v in node.attrib.items())
                    _validate_xml_record_size(elements, characters)
                    continue
                if _local_name(node.tag) == record_name:
                    depth, elements = 1, 1
                    characters = sum(len(k) + len(v) for k, v in node.attrib.items())
                    _validate_xml_record_size(elements, characters)
                    if frames:
                        _settle(writer, frames[-1])
                    continue
                if not frames:
                    if seen_root:
                        raise ValueError("XML document contains multiple roots")
                    seen_root = True
                    if doctype is not None:
                        writer.write_doctype(doctype.decode(_declared_encoding(head)))
                else:
                    _settle(writer, frames[-1])
                if on_start is not None:
                    on_start(node)
                context = writer.element(node.tag, _output_attributes(node), _local_nsmap(node))
                context.__enter__()
                frames.append(_Frame(node, context))
            elif event == "end":
                if depth:
                    characters += len(node.text or "") + len(node.tail or "")
                    _validate_xml_record_size(elements, characters)
                    depth -= 1
                    if depth:
                        continue
                    rewrite_record(node)
                    writer.flush()
                    output_stream.write(_record_bytes(node))
                    if frames:
                        frames[-1].pending_tail = node
                    continue
                if not frames or frames[-1].element is not node:
                    raise ValueError("XML event stream is not properly nested")
                frame = frames.pop()
                _settle(writer, frame)
                frame.context.__exit__(None, None, None)
                if on_end is not None:
                    on_end(node)
                if frames:
                    frames[-1].pending_tail = node
            else:
                if depth:
                    elements += 1
                    characters += len(node.text or "") + len(node.tail or "")
                    _validate_xml_record_size(elements, characters)
                elif frames:
                    _settle(writer, frames[-1])
                    writer.write(node, with_tail=False, pretty_print=False)
                    frames[-1].pending_tail = node
                elif not seen_root:
                    writer.write(node, with_tail=False, pretty_print=False)
                else:
                    chunk = etree.tostring(node, encoding="utf-8", with_tail=False)
                    epilog_bytes += len(chunk)
                    if epilog_bytes > _MAX_XML_EPILOG_BYTES:
                        raise ValueError("XML epilog exceeds its regeneration size limit")
                    epilog.append(chunk)
        if depth or frames:
            raise ValueError("XML document ended before all elements were closed")
        if not seen_root:
            raise ValueError("XML document does not contain a root element")
    for chunk in epilog:
        raise_if_cancelled(cancellation)
        output_stream.write(chunk)


def _stream_xml_rewrite(
    source: Any,
    output: Any,
    *,
    record_name: str,
    rewrite_record: Callable[[Any], object],
    on_start: Callable[[Any], object] | None = None,
    on_end: Callable[[Any], object] | None = None,
    cancellation: Any = None,
) -> None:
    with (
        atomic_output_path(output, "wb", cancellation=cancellation) as target,
        open(source, "rb") as original,
    ):
        _stream_xml_rewrite_stream(
            original,
            target,
            record_name=record_name,
            rewrite_record=rewrite_record,
            on_start=on_start,
            on_end=on_end,
            cancellation=cancellation,
        )
