/*
 * Rewrites one JSON document from a pull reader into a byte sink, swapping in replacement texts as
 * string values pass, and returns how many were replaced or passed over. A single translation tree
 * goes through one ValueWriter from the root. A multilingual root is walked member by member, and
 * the plan's layout decides which occurrence of a repeated name is rewritten. Clone locales are
 * read from the spooled source member through a reader of their own, so the spool must be complete
 * before the call.
 */
#include "regen/json_regen.hpp"

#include <map>
#include <set>

#include "io/utf8_chunks.hpp"

namespace pavix::regen::json {

namespace {

void poll_now(const Poll* poll) {
  if (poll && *poll) (*poll)();
}

// Writes the spooled source member with the replacements of `slot`, read afresh.
WrittenValues write_cloned_root(ByteSink& output, ReplacementIndex& index, std::size_t slot,
                                std::size_t depth, const WriterOptions& options) {
  io::Utf8Chunks chunks(io::open_file_source(index.source_root_path()));
  io::JsonPullReader spooled(chunks);
  ValueWriter writer(spooled, output, options);
  // The path starts empty although the value sits below a root name: index keys are relative to
  // the locale's root, and `depth` only affects layout and the nesting limit.
  std::vector<std::string> path;
  writer.write_value(path, slot, &index, depth);
  spooled.ensure_finished();
  return {writer.applied(), writer.skipped()};
}

void add(WrittenValues& total, const WrittenValues& more) {
  total.applied += more.applied;
  total.skipped += more.skipped;
}

WrittenValues write_multilingual(io::JsonPullReader& reader, ByteSink& output,
                                 const DocumentPlan& plan, ReplacementIndex& index,
                                 const WriterOptions& options) {
  std::map<std::string, std::size_t> by_key;  // a later locale of the same key wins
  for (std::size_t at = 0; at < plan.locales.size(); ++at) by_key[root_key(plan.locales[at])] = at;
  const std::set<std::size_t> clones(plan.clones.begin(), plan.clones.end());
  std::map<std::string, int64_t> seen;
  ValueWriter writer(reader, output, options);
  // The value a clone displaces is still read and checked token by token, but its layout is thrown
  // away, so no indent is needed.
  WriterOptions unchecked = options;
  unchecked.indent.reset();
  DiscardSink dropped;
  ValueWriter dropper(reader, dropped, unchecked);
  WrittenValues written;
  std::vector<std::string> path;

  reader.expect(U"{");
  output.put("{");
  reader.skip_whitespace();
  bool wrote = false;
  if (reader.peek() == U'}') {
    reader.take();
  } else {
    for (bool more = true; more;) {
      poll_now(options.poll);
      reader.skip_whitespace();
      auto [raw, name] = writer.read_raw_member_name();
      reader.expect(U":");
      const std::string key = root_key(name);
      const auto locale = by_key.find(key);
      // Only target locale names are counted. If the layout recorded occurrence 2 for a key, its
      // first member gets 1 here and is copied unchanged; the second gets 2 and is rewritten.
      const int64_t occurrence = locale == by_key.end() ? 0 : ++seen[key];
      const auto member = plan.layout.members.find(key);
      const bool selected = locale != by_key.end() && member != plan.layout.members.end() &&
                            member->second.occurrence == occurrence;
      writer.write_item_prefix(wrote, 1);
      writer.write_raw(raw);
      writer.write_name_separator();
      // The old value has to be consumed even though the clone is written instead, or
      // next_root_member would find that value where it expects a separator.
      if (selected && clones.contains(locale->second)) {
        dropper.write_value(path, std::nullopt, nullptr, 1);
        add(written, write_cloned_root(output, index, locale->second, 1, options));
      } else {
        std::optional<std::size_t> slot;
        if (selected) slot = locale->second;
        writer.write_value(path, slot, &index, 1);
      }
      wrote = true;
      more = next_root_member(reader);
    }
  }
  // A clone whose key is in the layout was written in place by the loop above, so only keys absent
  // from the root are appended.
  for (std::size_t clone : plan.clones) {
    if (plan.layout.members.contains(root_key(plan.locales[clone]))) continue;
    writer.write_item_prefix(wrote, 1);
    writer.write_json_string(plan.locales[clone]);
    writer.write_name_separator();
    add(written, write_cloned_root(output, index, clone, 1, options));
    wrote = true;
  }
  // A root that stayed empty skips the break and comes out as "{}" in either layout.
  if (wrote) writer.write_line_break(0);
  output.put("}");
  add(written, {writer.applied(), writer.skipped()});
  return written;
}

}  // namespace

WrittenValues write_document(io::JsonPullReader& reader, ByteSink& output, const DocumentPlan& plan,
                             ReplacementIndex& index, const WriterOptions& options) {
  WrittenValues written;
  if (plan.multilingual) {
    written = write_multilingual(reader, output, plan, index, options);
  } else {
    ValueWriter writer(reader, output, options);
    std::vector<std::string> path;
    writer.write_value(path, 0, &index, 0);
    written = {writer.applied(), writer.skipped()};
  }
  // This check runs after the value has gone to the sink, so a failure here leaves output already
  // written.
  reader.ensure_finished();
  output.put("\n");
  return written;
}

}  // namespace pavix::regen::json
