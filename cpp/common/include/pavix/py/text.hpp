// Text views of interpreter strings: the one way binding code reads a `str` as UTF-8.
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::py {

// The UTF-8 form of `value`, which must be a `str` (a subclass is accepted). The view borrows
// the interpreter's cached UTF-8 buffer: it stays valid while `value` is alive and unchanged,
// so the caller keeps a strong reference to `value` for as long as it uses the view.
// Raises the package's TypeError "<expected> object expected; got <type>" for a non-str and
// the interpreter's UnicodeEncodeError for a lone surrogate.
inline std::string_view utf8_view(PyObject* value, const char* expected = "str") {
  if (!PyUnicode_Check(value)) {
    raise_expected(expected, value);
    throw_pending();
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (!data) throw_pending();
  return {data, static_cast<size_t>(size)};
}

inline std::string_view utf8_view(nanobind::handle value, const char* expected = "str") {
  return utf8_view(value.ptr(), expected);
}

// As utf8_view, but a text with a lone surrogate (which no UTF-8 text can equal) gives no
// view instead of an error: for lookups where such a text simply matches nothing.
inline std::optional<std::string_view> utf8_view_unless_surrogates(PyObject* value,
                                                                   const char* expected = "str") {
  if (!PyUnicode_Check(value)) {
    raise_expected(expected, value);
    throw_pending();
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (data) return std::string_view(data, static_cast<size_t>(size));
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw_pending();
  PyErr_Clear();
  return std::nullopt;
}

// An owned copy, for engine calls that outlive the interpreter object or run without the GIL
// while other threads may change it.
inline std::string utf8_copy(nanobind::handle value, const char* expected = "str") {
  return std::string(utf8_view(value, expected));
}

// A new `str` from UTF-8 the engines produced (always valid UTF-8).
inline nanobind::str to_str(std::string_view text) {
  return nanobind::str(text.data(), text.size());
}

// The UTF-8 form of the str `value` with each lone surrogate kept as its three-byte form, as
// the "surrogatepass" encoder writes it: the one encode of such texts, whose decode is
// new_str_keeping_surrogates below. A text without one is the interpreter's cached UTF-8,
// borrowed from `value`; a text with one is encoded into `kept`, which then owns the bytes
// (and tells the caller that the text held a surrogate). The view stays valid while both
// live. Raises the interpreter's error for anything else (a `value` that is no str).
inline std::string_view utf8_keeping_surrogates(PyObject* value, nanobind::object& kept) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(value, &size))
    return {data, static_cast<size_t>(size)};
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw_pending();
  PyErr_Clear();
  kept = nanobind::steal(PyUnicode_AsEncodedString(value, "utf-8", "surrogatepass"));
  if (!kept) throw_pending();
  return {PyBytes_AS_STRING(kept.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(kept.ptr()))};
}

// A new `str` from UTF-8 that may hold encoded surrogates (texts read by a TextReader and
// passed through an engine), so a lone surrogate a caller wrote comes back unchanged; null
// with the interpreter's error set for bytes that are not such UTF-8. The one decode of
// such texts: the forms below and every binding that makes a raw object build on it.
inline PyObject* new_str_keeping_surrogates(std::string_view utf8) noexcept {
  return PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "surrogatepass");
}

// As new_str_keeping_surrogates, raising the interpreter's error.
inline nanobind::str to_str_keeping_surrogates(std::string_view utf8) {
  PyObject* text = new_str_keeping_surrogates(utf8);
  if (!text) throw_pending();
  return nanobind::steal<nanobind::str>(text);
}

// A new `str` from bytes that should be UTF-8 but come from outside (a child process's
// output): every invalid sequence becomes U+FFFD, so decoding never fails on content.
inline nanobind::str to_str_replacing(std::string_view bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace");
  if (!text) throw_pending();
  return nanobind::steal<nanobind::str>(text);
}

// Reads many texts for one engine call. Texts with lone surrogates are encoded with them
// (utf8_keeping_surrogates), so nothing is lost. The reader holds a strong reference to every text
// it reads, so each view stays valid for the reader's life even when interpreter code run meanwhile
// (a __hash__, an __eq__) drops the caller's last reference to the text.
class TextReader {
 public:
  // `value` must be a str (not checked).
  std::string_view view(PyObject* value) {
    kept_.push_back(nanobind::borrow(value));
    nanobind::object encoded;
    const std::string_view utf8 = utf8_keeping_surrogates(value, encoded);
    if (encoded) kept_.push_back(std::move(encoded));
    return utf8;
  }

  // As view(), raising the package's TypeError for a non-str.
  std::string_view text(PyObject* value, const char* expected = "str") {
    if (!PyUnicode_Check(value)) {
      raise_expected(expected, value);
      throw_pending();
    }
    return view(value);
  }
  std::string_view text(nanobind::handle value, const char* expected = "str") {
    return text(value.ptr(), expected);
  }

  // None gives no text.
  std::optional<std::string_view> optional_text(PyObject* value) {
    if (value == Py_None) return std::nullopt;
    return text(value, "str or None");
  }
  std::optional<std::string_view> optional_text(nanobind::handle value) {
    return optional_text(value.ptr());
  }

 private:
  std::vector<nanobind::object> kept_;
};

}  // namespace pavix::py
