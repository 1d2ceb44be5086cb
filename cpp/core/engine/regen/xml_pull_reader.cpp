/*
 * Drives libxml2's text reader from a ByteSource and turns its failures into C++ exceptions. The
 * two callbacks run inside the C library, through which no exception may pass, so they store an
 * exception in pending_ or a message in message_. check() raises what was stored once the library
 * call has returned; read() and expand() go through it, while skip() leaves its result for the
 * read() that follows.
 */
#include "regen/xml_pull_reader.hpp"

#include <mutex>
#include <new>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::regen {

XmlPullReader::XmlPullReader(io::ByteSource& source, ErrorCode failure, std::string subject,
                             int options)
    : source_(source), failure_(failure), subject_(std::move(subject)) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  reader_ = xmlReaderForIO(&XmlPullReader::read_callback, nullptr, this, nullptr, nullptr,
                           XML_PARSE_NONET | options);
  if (reader_ == nullptr) throw std::bad_alloc();
  xmlTextReaderSetStructuredErrorHandler(
      reader_, reinterpret_cast<xmlStructuredErrorFunc>(&XmlPullReader::error_callback), this);
}

XmlPullReader::~XmlPullReader() {
  xmlFreeTextReader(reader_);
}

int XmlPullReader::read_callback(void* context, char* buffer, int length) {
  auto* self = static_cast<XmlPullReader*>(context);
  // Once a read has failed, the source is not asked again while its exception waits for check().
  if (self->pending_) return -1;
  try {
    return static_cast<int>(self->source_.read(buffer, static_cast<std::size_t>(length)));
  } catch (...) {
    self->pending_ = std::current_exception();
    return -1;
  }
}

void XmlPullReader::error_callback(void* context, const xmlError* error) {
  auto* self = static_cast<XmlPullReader*>(context);
  // The first real error is kept, warnings are passed over, and later errors do not overwrite it.
  if (error == nullptr || error->level < XML_ERR_ERROR || !self->message_.empty()) return;
  self->message_ = error->message != nullptr ? error->message : "malformed XML";
  while (!self->message_.empty() && self->message_.back() == '\n') self->message_.pop_back();
  self->message_ += " (line " + std::to_string(error->line) + ")";
}

bool XmlPullReader::check(int result) {
  // The source's own exception goes first, since the -1 it caused may also have made libxml2
  // report an error. The exchange clears pending_, so it is thrown once.
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
  if (result < 0 || !message_.empty())
    throw_error(failure_, subject_, message_.empty() ? std::string() : ": " + message_);
  // 1 means the reader stands on a node, 0 that the document has ended.
  return result == 1;
}

bool XmlPullReader::read() {
  // xmlTextReaderNext() has already moved to the next node; reading again here would lose that
  // node.
  if (skipped_) {
    skipped_ = false;
    return check(skip_result_);
  }
  return check(xmlTextReaderRead(reader_));
}

std::string_view XmlPullReader::name() const {
  const xmlChar* text = xmlTextReaderConstName(reader_);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::string_view XmlPullReader::value() const {
  const xmlChar* text = xmlTextReaderConstValue(reader_);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

xmlNode* XmlPullReader::expand() {
  // The subtree belongs to the reader and is valid until the reader moves on, so callers must
  // neither free nor keep it.
  xmlNode* expanded = xmlTextReaderExpand(reader_);
  check(expanded == nullptr ? -1 : 1);
  return expanded;
}

void XmlPullReader::skip() {
  skip_result_ = xmlTextReaderNext(reader_);
  skipped_ = true;
}

}  // namespace pavix::regen
