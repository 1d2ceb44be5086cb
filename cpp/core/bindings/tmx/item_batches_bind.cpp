// Batches of reader pairs for the parallel TMX projection, cut by unit count and by an
// estimate of the memory their objects hold. The estimate adds up what the interpreter
// reports for each object (sys.getsizeof) over the unit's records, texts and maps; it walks
// the objects the reader made and copies nothing. Filling a batch is one native call, so the
// reading thread runs no interpreter code per unit beyond the reader's own.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pending_error.hpp"

namespace nb = nanobind;

namespace pavix::tmx::binding {
namespace {

using py::attribute;
using py::checked;
using py::interned_name;

// Attribute names, interned once for the life of the process.
struct Names {
  PyObject* source = interned_name("source");
  PyObject* target = interned_name("target");
  PyObject* targets = interned_name("targets");
  PyObject* text = interned_name("text");
  PyObject* tags = interned_name("tags");
  PyObject* extensions = interned_name("extensions");
  PyObject* plural = interned_name("plural");
  PyObject* variant = interned_name("variant");
  PyObject* comments = interned_name("comments");
  PyObject* context = interned_name("context");
  PyObject* timestamp = interned_name("timestamp");
  PyObject* context_key = interned_name("context_key");
  PyObject* previous_context = interned_name("previous_context");
  PyObject* next_context = interned_name("next_context");
  PyObject* unit_id = interned_name("unit_id");
  PyObject* source_tag_map = interned_name("source_tag_map");
  PyObject* target_tag_map = interned_name("target_tag_map");
  PyObject* source_parts = interned_name("source_parts");
  PyObject* target_parts = interned_name("target_parts");
  PyObject* tag_map = interned_name("tag_map");
  PyObject* parts = interned_name("parts");
  PyObject* id = interned_name("id");
  PyObject* attribute_data = interned_name("attribute_data");
  PyObject* pair_id = interned_name("pair_id");
  PyObject* original_name = interned_name("original_name");
  PyObject* original_text = interned_name("original_text");
  PyObject* attributes = interned_name("attributes");
  PyObject* value = interned_name("value");
  PyObject* ref = interned_name("ref");
  PyObject* items = interned_name("items");
};

const Names& names() {
  static const Names* const all = new Names();
  return *all;
}

// The attribute, or None when the object has none (getattr with a default of None); a
// missing attribute makes no exception object.
nb::object attribute_or_none(nb::handle object, PyObject* name) {
  PyObject* value = nullptr;
  if (_PyObject_LookupAttr(object.ptr(), name, &value) < 0) pavix::py::throw_pending();
  return value ? nb::steal(value) : nb::none();
}

std::uint64_t reported_size(PyObject* object) {
  const std::size_t size = _PySys_GetSizeOf(object);
  if (size == static_cast<std::size_t>(-1) && PyErr_Occurred()) pavix::py::throw_pending();
  return size;
}

// sys.getsizeof of a str, worked out from its layout for the compact forms the interpreter
// makes (as its __sizeof__ does); 0 when the layout is another one.
std::uint64_t str_layout_size(PyObject* text) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
  if (!PyUnicode_IS_READY(text)) return 0;
  const auto* ascii = reinterpret_cast<const PyASCIIObject*>(text);
  if (ascii->wstr) return 0;
  const auto length = static_cast<std::uint64_t>(PyUnicode_GET_LENGTH(text));
  if (PyUnicode_IS_COMPACT_ASCII(text)) return sizeof(PyASCIIObject) + length + 1;
  if (!PyUnicode_IS_COMPACT(text)) return 0;
  const auto* compact = reinterpret_cast<const PyCompactUnicodeObject*>(text);
  std::uint64_t size = sizeof(PyCompactUnicodeObject) + (length + 1) * PyUnicode_KIND(text);
  if (compact->utf8 && compact->utf8 != PyUnicode_DATA(text))
    size += static_cast<std::uint64_t>(compact->utf8_length) + 1;
  return size;
#else
  (void)text;
  return 0;
#endif
}

// sys.getsizeof without a method call for the objects a unit is made of: texts by their
// layout, and instances of classes whose size is fixed (object's own __sizeof__, no items)
// by the size the first instance reported. Anything else asks the object. One is kept per
// batching pass, so the classes it holds are those of one file's units.
class ObjectSizes {
 public:
  std::uint64_t of(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (type == &PyUnicode_Type) {
      const std::uint64_t size = str_layout_size(object);
      return size ? size : reported_size(object);
    }
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
    if (type == &PyDict_Type)
      return static_cast<std::uint64_t>(_PyDict_SizeOf(reinterpret_cast<PyDictObject*>(object))) +
             collector_header_;
    if (type == &PyList_Type)
      return static_cast<std::uint64_t>(PyList_Type.tp_basicsize) +
             static_cast<std::uint64_t>(reinterpret_cast<PyListObject*>(object)->allocated) *
                 sizeof(PyObject*) +
             collector_header_;
#endif
    if (type->tp_itemsize != 0 || (type->tp_flags & Py_TPFLAGS_MANAGED_DICT) ||
        _PyType_Lookup(type, sizeof_name_) != object_sizeof_)
      return reported_size(object);
    for (const auto& [known, size] : fixed_)
      if (known.ptr() == reinterpret_cast<PyObject*>(type)) return size;
    const std::uint64_t size = reported_size(object);
    // Held, so that the address stays this class's while the pass runs.
    fixed_.emplace_back(nb::borrow(reinterpret_cast<PyObject*>(type)), size);
    return size;
  }

 private:
  PyObject* sizeof_name_ = interned_name("__sizeof__");
  PyObject* object_sizeof_ = _PyType_Lookup(&PyBaseObject_Type, sizeof_name_);
  std::vector<std::pair<nb::object, std::uint64_t>> fixed_;
  // What sys.getsizeof adds to __sizeof__ for a dict or list: the collector's header.
  std::uint64_t collector_header_ = [] {
    const nb::object empty = checked(PyDict_New());
    return reported_size(empty.ptr()) -
           static_cast<std::uint64_t>(_PyDict_SizeOf(reinterpret_cast<PyDictObject*>(empty.ptr())));
  }();
};

// The estimate of (unit id, Data) pairs; which fields count is fixed, what each object
// weighs is what the interpreter reports (sys.getsizeof).
class ItemSizer {
 public:
  std::uint64_t item_size(nb::handle item);

 private:
  std::uint64_t text_size(nb::handle text) { return text.is_none() ? 0 : size_of(text); }

  std::uint64_t text_attribute_size(nb::handle object, PyObject* name) {
    return text_size(attribute(object, name));
  }

  // The (key, value) pairs of a mapping as its items() hands them out; a dict is walked in
  // place, each pair held while it is visited.
  template <class Visit>
  void for_each_pair(nb::handle mapping, Visit&& visit) {
    if (PyDict_CheckExact(mapping.ptr())) {
      Py_ssize_t position = 0;
      PyObject* key = nullptr;
      PyObject* value = nullptr;
      while (PyDict_Next(mapping.ptr(), &position, &key, &value)) {
        const nb::object held_key = nb::borrow(key);
        const nb::object held_value = nb::borrow(value);
        visit(nb::handle(key), nb::handle(value));
      }
      return;
    }
    const nb::object items =
        py::fast_sequence(checked(PyObject_CallMethodNoArgs(mapping.ptr(), names().items)));
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
    PyObject** pairs = PySequence_Fast_ITEMS(items.ptr());
    for (Py_ssize_t i = 0; i < count; ++i) {
      nb::object pair = py::fast_sequence(pairs[i]);
      if (PySequence_Fast_GET_SIZE(pair.ptr()) != 2)
        py::throw_expected("(key, value) pair", pairs[i]);
      PyObject** both = PySequence_Fast_ITEMS(pair.ptr());
      visit(nb::handle(both[0]), nb::handle(both[1]));
    }
  }

  // The items of a list in place, each held while it is visited; another iterable is copied.
  template <class Visit>
  void for_each_item(nb::handle sequence, Visit&& visit) {
    nb::object list = nb::borrow(sequence);
    if (!PyList_CheckExact(sequence.ptr())) list = checked(PySequence_List(sequence.ptr()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.ptr()); ++i) {
      const nb::object item = nb::borrow(PyList_GET_ITEM(list.ptr(), i));
      visit(nb::handle(item));
    }
  }

  // The texts of a map of texts, without the map itself.
  std::uint64_t mapping_texts_size(nb::handle mapping) {
    std::uint64_t size = 0;
    for_each_pair(mapping, [&](nb::handle key, nb::handle value) {
      size += text_size(key) + text_size(value);
    });
    return size;
  }

  // A record's extensions map with its texts.
  std::uint64_t extensions_size(nb::handle record) {
    const nb::object extensions = attribute(record, names().extensions);
    return size_of(extensions) + mapping_texts_size(extensions);
  }

  std::uint64_t tie_map_size(nb::handle tie_map) {
    const Names& n = names();
    std::uint64_t size = size_of(tie_map);
    for_each_pair(tie_map, [&](nb::handle reference, nb::handle tie) {
      size += size_of(tie) + text_size(reference) + text_attribute_size(tie, n.id) +
              text_attribute_size(tie, n.attribute_data) + text_attribute_size(tie, n.pair_id) +
              text_attribute_size(tie, n.original_name) + text_attribute_size(tie, n.original_text);
      const nb::object attributes = attribute(tie, n.attributes);
      size += size_of(attributes) + mapping_texts_size(attributes);
    });
    return size;
  }

  // A part counts its text: the value of a text part, the reference of a code part.
  std::uint64_t parts_size(nb::handle parts) {
    std::uint64_t size = size_of(parts);
    for_each_item(parts, [&](nb::handle part) {
      nb::object text = attribute_or_none(part, names().value);
      if (text.is_none()) text = attribute_or_none(part, names().ref);
      size += size_of(part) + text_size(text);
    });
    return size;
  }

  std::uint64_t tags_size(nb::handle tags) {
    const Names& n = names();
    return size_of(tags) + tie_map_size(attribute(tags, n.source_tag_map)) +
           tie_map_size(attribute(tags, n.target_tag_map)) +
           parts_size(attribute(tags, n.source_parts)) +
           parts_size(attribute(tags, n.target_parts));
  }

  std::uint64_t target_tags_size(nb::handle tags) {
    return size_of(tags) + tie_map_size(attribute(tags, names().tag_map)) +
           parts_size(attribute(tags, names().parts));
  }

  std::uint64_t size_of(nb::handle object) { return sizes_.of(object.ptr()); }

  ObjectSizes sizes_;
};

std::uint64_t ItemSizer::item_size(nb::handle item) {
  const Names& n = names();
  const nb::object pair = py::fast_sequence(item, "tuple[str, Data]");
  if (PySequence_Fast_GET_SIZE(pair.ptr()) != 2) py::throw_expected("tuple[str, Data]", item.ptr());
  const nb::handle unit_id = PySequence_Fast_ITEMS(pair.ptr())[0];
  const nb::handle data = PySequence_Fast_ITEMS(pair.ptr())[1];

  std::uint64_t size = size_of(data) + text_size(unit_id) + text_attribute_size(data, n.source) +
                       text_attribute_size(data, n.target);
  const nb::object targets = attribute(data, n.targets);
  size += extensions_size(data) + size_of(targets);
  for_each_pair(targets, [&](nb::handle locale, nb::handle target) {
    size += size_of(target) + text_size(locale) + text_attribute_size(target, n.text) +
            extensions_size(target);
    const nb::object tags = attribute(target, n.tags);
    if (!tags.is_none()) size += target_tags_size(tags);
  });
  const nb::object tags = attribute(data, n.tags);
  if (!tags.is_none()) size += tags_size(tags);
  const nb::object plural = attribute(data, n.plural);
  if (!plural.is_none())
    size += size_of(plural) + text_attribute_size(plural, n.variant) + extensions_size(plural);
  const nb::object comments = attribute(data, n.comments);
  size += size_of(comments);
  for_each_item(comments, [&](nb::handle comment) {
    size += size_of(comment) + text_attribute_size(comment, n.context) +
            text_attribute_size(comment, n.timestamp) +
            text_attribute_size(comment, n.context_key) + extensions_size(comment);
  });
  for (PyObject* name : {n.previous_context, n.next_context}) {
    const nb::object context = attribute(data, name);
    if (context.is_none()) continue;
    size += size_of(context) + text_attribute_size(context, n.unit_id) +
            text_attribute_size(context, n.source) + text_attribute_size(context, n.target) +
            extensions_size(context);
  }
  return size;
}

// The batches of a stream of pairs, lazily: a batch is handed out when it holds
// `batch_units` pairs or its estimate reaches `batch_bytes`, and before a pair that would
// take a non-empty batch past `batch_bytes` (that pair starts the next one). An error of the
// source ends the iteration at once; the pairs of the unfinished batch are dropped.
class ItemBatches {
 public:
  ItemBatches(nb::object items, std::int64_t batch_units, std::int64_t batch_bytes)
      : items_(std::move(items)), batch_units_(batch_units), batch_bytes_(batch_bytes) {}

  nb::list next() {
    if (!items_.is_valid()) throw nb::stop_iteration();
    const py::ExecutingStep step(busy_, "batch iterator");
    try {
      return fill();
    } catch (...) {
      // An error of the source or of an estimate ends the batches, as it ends a generator.
      items_.reset();
      held_.reset();
      throw;
    }
  }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (!nb::inst_ready(self)) return 0;
    const ItemBatches* batches = nb::inst_ptr<ItemBatches>(self);
    Py_VISIT(batches->items_.ptr());
    Py_VISIT(batches->held_.ptr());
    Py_VISIT(Py_TYPE(self));
    return 0;
  }

  static int clear(PyObject* self) {
    ItemBatches* batches = nb::inst_ptr<ItemBatches>(self);
    batches->items_.reset();
    batches->held_.reset();
    return 0;
  }

 private:
  nb::list fill() {
    const nb::object source = items_;
    nb::list batch;
    std::uint64_t size = 0;
    if (held_.is_valid()) {
      size = held_size_;
      batch.append(std::move(held_));
      held_.reset();
      if (full(batch, size)) return batch;
    }
    while (true) {
      nb::object item = nb::steal(PyIter_Next(source.ptr()));
      if (!item.is_valid()) {
        if (PyErr_Occurred()) pavix::py::throw_pending();
        items_.reset();
        if (PyList_GET_SIZE(batch.ptr()) == 0) throw nb::stop_iteration();
        return batch;
      }
      const std::uint64_t estimate = sizer_.item_size(item);
      if (PyList_GET_SIZE(batch.ptr()) > 0 && size + estimate > limit()) {
        held_ = std::move(item);
        held_size_ = estimate;
        return batch;
      }
      batch.append(item);
      size += estimate;
      if (full(batch, size)) return batch;
    }
  }

  std::uint64_t limit() const { return static_cast<std::uint64_t>(batch_bytes_); }

  bool full(const nb::list& batch, std::uint64_t size) const {
    return PyList_GET_SIZE(batch.ptr()) >= batch_units_ || size >= limit();
  }

  ItemSizer sizer_;
  nb::object items_;  // the source's iterator, until it ends or fails
  nb::object held_;   // the pair that starts the next batch
  std::uint64_t held_size_ = 0;
  std::int64_t batch_units_;
  std::int64_t batch_bytes_;
  bool busy_ = false;
};

PyType_Slot kItemBatchesSlots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&ItemBatches::traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(&ItemBatches::clear)},
    {0, nullptr}};

ItemBatches* item_batches(nb::handle items, std::int64_t batch_units, std::int64_t batch_bytes) {
  if (batch_units < 1) throw_error(ErrorCode::value_below_minimum, "batch_units", 1);
  if (batch_bytes < 1) throw_error(ErrorCode::value_below_minimum, "batch_bytes", 1);
  return new ItemBatches(checked(PyObject_GetIter(items.ptr())), batch_units, batch_bytes);
}

}  // namespace
}  // namespace pavix::tmx::binding

PAVIX_BINDINGS(tmx_item_batches) {
  using namespace pavix::tmx::binding;
  nb::module_ sub =
      pavix::bind::submodule(m, "tmx", "TMX units, inline codes, properties and headers");
  nb::class_<ItemBatches> item_batches_class(sub, "ItemBatches", nb::type_slots(kItemBatchesSlots));
  pavix::py::bind_iterator(item_batches_class, &ItemBatches::next);
  sub.def("item_batches", &item_batches, nb::arg("items"), nb::arg("batch_units"),
          nb::arg("batch_bytes"), nb::rv_policy::take_ownership);
  sub.def(
      "estimated_item_bytes", [](nb::handle item) { return ItemSizer().item_size(item); },
      nb::arg("item"));
}
