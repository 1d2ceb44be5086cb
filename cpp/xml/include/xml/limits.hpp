// Bounds on what one XML document may make the tokenizer and its readers hold in memory.
// Documents come from outside (translation memories of unknown origin), so every structure
// that grows with the input has a ceiling here, with the reason beside it.
#pragma once

#include <cstddef>

namespace pavix::xml {

// One text field (a unit's source or target, a header property, a note), one CDATA section,
// comment, processing instruction or doctype: far beyond any real segment, small enough that
// a hostile file cannot exhaust memory through one node.
inline constexpr std::size_t kMaxTextBytes = 64u * 1024 * 1024;

// Nesting depth of elements: real TMX/XLIFF nests fewer than 20 levels; deeper input is an
// attack on the element stack.
inline constexpr std::size_t kMaxDepth = 256;

// Bytes of one start or empty-element tag, attributes included.
inline constexpr std::size_t kMaxTagBytes = 16u * 1024 * 1024;

// Attributes on one element: each costs an entry in the attribute list and a duplicate check.
inline constexpr std::size_t kMaxAttributes = 4096;

// Bytes of one element, attribute or entity name (the same bound a well-known XML library
// applies by default).
inline constexpr std::size_t kMaxNameBytes = 50000;

// Namespace declarations in scope at once: each is copied into every complex-unit fragment.
inline constexpr std::size_t kMaxNamespaceDeclarations = 4096;

// Character data is handed out in pieces of at least this size, so a long text never forces
// the read buffer to hold the whole node.
inline constexpr std::size_t kTextChunkBytes = 64u * 1024;

// The read buffer of the tokenizer; it grows only for a single larger token.
inline constexpr std::size_t kReadBufferBytes = 64u * 1024;

// A read buffer that grew past this for one large token goes back to kReadBufferBytes once
// that token is consumed, so one huge node does not keep its memory for the rest of the file.
inline constexpr std::size_t kShrinkBufferAboveBytes = 1024 * 1024;
static_assert(kShrinkBufferAboveBytes > kReadBufferBytes,
              "a buffer at its usual size is never shrunk, only one a large token grew");
static_assert(kTextChunkBytes <= kMaxTextBytes, "a piece of text is within the text bound");

// Bytes read from the start of a document to find its XML declaration's encoding label.
inline constexpr std::size_t kDeclarationSniffBytes = 4096;

}  // namespace pavix::xml
