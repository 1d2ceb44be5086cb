// The core extension. Each binding file registers itself (PAVIX_BINDINGS, see
// binding_registry.hpp); this file lists them all, so that it reads as the extension's table
// of contents, and the import fails when a file is registered but not listed or listed but
// not built. Only the bindings an import needs run at import (kAtImport).
#include <nanobind/nanobind.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"

namespace {

// In name order, the order they run in.
constexpr std::array<std::string_view, 61> kBindings = {
    "accelerators",
    "api_checker",
    "cldr_plural_rules",
    "content_legacy",
    "content_render",
    "csv_regen",
    "db_match_classification",
    "db_match_text",
    "db_row_codec",
    "db_staged_rows",
    "db_stored_rows",
    "db_trigram_listing",
    "dict_rows",
    "export_projection",
    "exporters_csv",
    "exporters_html",
    "exporters_idml",
    "exporters_json_i18n",
    "exporters_xlsx",
    "format_detection",
    "gettext_plural",
    "importers_assembly",
    "importers_sequences",
    "importers_targets",
    "importers_xml_root",
    "io_atomic",
    "io_document_dump",
    "io_filenames",
    "io_json",
    "io_jsonl",
    "json_i18n",
    "json_regen",
    "lang_codes",
    "logic_facade",
    "matching",
    "message_format",
    "office",
    "office_rewrite",
    "office_worker",
    "page_readers",
    "parsers_batches",
    "parsers_bridge_cursor",
    "parsers_options",
    "parsers_pass_through_items",
    "parsers_projection",
    "parsers_reader_pass",
    "plural_rules",
    "po_extraction",
    "records",
    "regen",
    "regen_po_rewrite",
    "regen_units",
    "tabular",
    "tabular_export",
    "tabular_rows",
    "target_clone",
    "tmx",
    "tmx_item_batches",
    "xliff",
    "xlsx_regen",
    "xml_regen",
};

static_assert(std::is_sorted(kBindings.begin(), kBindings.end()));

// The bindings that importing a public module, and reading a catalogue, reach, in name order;
// the others run on the first use of one of the submodules they define, all of which are
// listed below (tests/api/test_startup_cost.py fails on one left off).
constexpr std::array<std::string_view, 14> kAtImport = {
    "api_checker",
    "content_legacy",
    "content_render",
    "importers_assembly",
    "importers_sequences",
    "importers_targets",
    "importers_xml_root",
    "parsers_batches",
    "parsers_bridge_cursor",
    "parsers_options",
    "parsers_pass_through_items",
    "parsers_projection",
    "parsers_reader_pass",
    "records",
};

static_assert(std::is_sorted(kAtImport.begin(), kAtImport.end()));
static_assert(std::ranges::all_of(kAtImport, [](std::string_view name) {
  return std::binary_search(kBindings.begin(), kBindings.end(), name);
}));

constexpr std::array<const char*, 35> kDeferredSubmodules = {
    "accelerators",   "cldr_plural_rules",
    "csv_regen",      "db",
    "dict_rows",      "export_projection",
    "exporters_csv",  "exporters_html",
    "exporters_idml", "exporters_json_i18n",
    "exporters_xlsx", "format_detection",
    "gettext_plural", "io",
    "json_i18n",      "json_regen",
    "lang_codes",     "logic",
    "matching",       "message_format",
    "office",         "office_worker",
    "page_readers",   "plural_rules",
    "po_extraction",  "regen",
    "regen_units",    "tabular",
    "tabular_export", "tabular_rows",
    "target_clone",   "tmx",
    "xliff",          "xlsx_regen",
    "xml_regen",
};

// Deferred submodules filled by one binding of their own, alone, at their first lookup: those
// a first read of a small CSV, XLSX or JSON i18n file reaches (tests/api/test_startup_cost.py
// reads one and finds the rest still waiting). Each binding's classes and functions hand out
// objects of its own classes and of the records only.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kOwnBindings = {{
    {"json_i18n", "json_i18n"},
    {"lang_codes", "lang_codes"},
    {"tabular", "tabular"},
    {"tabular_export", "tabular_export"},
    {"tabular_rows", "tabular_rows"},
}};

static_assert(std::ranges::all_of(kOwnBindings, [](const auto& pair) {
  return std::ranges::find(kDeferredSubmodules, pair.first) != kDeferredSubmodules.end() &&
         std::binary_search(kBindings.begin(), kBindings.end(), pair.second) &&
         !std::binary_search(kAtImport.begin(), kAtImport.end(), pair.second);
}));

}  // namespace

NB_MODULE(pavixcore, m) {
  pavix::py::register_error_translation();
  pavix::bind::register_listed(m, kBindings, kAtImport, kDeferredSubmodules, kOwnBindings);
}
