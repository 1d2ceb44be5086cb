// Reading PO text held in memory, and a one-line description of an entry for tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "po/entry_reader.hpp"

namespace pavix::po::testing {

inline std::vector<NativePoEntry> read_all(std::string_view bytes, PoReadLimits limits = {}) {
  PoEntryReader reader(std::make_unique<MemoryByteSource>(bytes), "t.po", limits);
  std::vector<NativePoEntry> entries;
  while (auto entry = reader.read_po_line()) entries.push_back(std::move(*entry));
  return entries;
}

// The message of the error reading `bytes` throws, or "" when it reads.
inline std::string read_error(std::string_view bytes, PoReadLimits limits = {}) {
  try {
    read_all(bytes, limits);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// "ctxt=.. id=.. plural=.. str=.. [n]=.. flags=a,b ref=p:l tc=.. xc=.. prev=.. obsolete
// @start/msgid", fields shown only when set.
inline std::string describe(const NativePoEntry& e) {
  std::string out;
  auto add = [&](const std::string& part) {
    if (!out.empty()) out += ' ';
    out += part;
  };
  auto list = [](const std::vector<std::string>& items) {
    std::string joined;
    for (const auto& item : items) joined += (joined.empty() ? "" : ",") + item;
    return joined;
  };
  if (e.msgctxt) add("ctxt=" + *e.msgctxt);
  add("id=" + e.msgid);
  if (!e.msgid_plural.empty()) add("plural=" + e.msgid_plural);
  if (!e.msgstr.empty()) add("str=" + e.msgstr);
  for (const auto& [index, form] : e.plural_forms) add("[" + std::to_string(index) + "]=" + form);
  if (!e.flags.empty()) add("flags=" + list(e.flags));
  for (const auto& r : e.references) add("ref=" + r.path + ":" + r.line);
  if (!e.translator_comments.empty()) add("tc=" + list(e.translator_comments));
  if (!e.extracted_comments.empty()) add("xc=" + list(e.extracted_comments));
  if (!e.previous.empty()) add("prev=" + list(e.previous));
  if (e.obsolete) add("obsolete");
  add("@" + std::to_string(e.start_line) + "/" + std::to_string(e.msgid_line));
  return out;
}

inline std::vector<std::string> describe_all(std::string_view bytes) {
  std::vector<std::string> out;
  for (const auto& entry : read_all(bytes)) out.push_back(describe(entry));
  return out;
}

}  // namespace pavix::po::testing
