#include "record_binding/deferred_bytes.hpp"

#include <nanobind/nanobind.h>
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/static_type.hpp"

namespace pavix::nativeformat {
namespace {

// Where an object's memory comes from.
enum class Storage : std::uint8_t {
  interpreter,  // the interpreter's allocator
  own_block,    // malloc, made by a worker
  chunk         // a worker's chunk (WorkerChunks)
};

// The head and the bytes, with as little between them as a value needs: a document holds one
// such value or two for nearly every unit.
struct HeldBytes {
  record::DeferredValue head;
  std::uint32_t size;
  std::uint8_t decoding;  // kKeepsSurrogates, kCheckedUtf8
  Storage storage;
  char bytes[1];

  std::string_view packed() const { return {bytes, size}; }
};
constexpr std::size_t kMostHeldBytes = UINT32_MAX;
constexpr std::uint8_t kKeepsSurrogates = 1;
constexpr std::uint8_t kCheckedUtf8 = 2;

std::uint8_t decoding_bits(TextDecoding decoding) {
  return static_cast<std::uint8_t>((decoding.keeps_surrogates ? kKeepsSurrogates : 0) |
                                   (decoding.checked_utf8 ? kCheckedUtf8 : 0));
}

TextDecoding decoding_of(std::uint8_t bits) {
  return {(bits & kKeepsSurrogates) != 0, (bits & kCheckedUtf8) != 0};
}

// A chunk starts with the count of its objects alive, plus one while a worker fills it.
struct ChunkHead {
  std::atomic<std::size_t> alive;
};

// Mapped apart from the allocator's heaps, so that chunks kept by a few values never pin
// a heap's memory, and a chunk's pages cost memory only once written.
constexpr std::size_t kChunkBytes = 256 * 1024;
// Objects above this take a block of their own, so a chunk's tail wastes little.
constexpr std::size_t kMostChunked = kChunkBytes / 8;
constexpr std::size_t kObjectAlignment = alignof(HeldBytes);
constexpr std::size_t kFirstPlace =
    (sizeof(ChunkHead) + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment;

void let_go_of_chunk(void* chunk) {
  auto* head = static_cast<ChunkHead*>(chunk);
  if (head->alive.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    head->~ChunkHead();
    ::munmap(chunk, kChunkBytes);
  }
}

// A new chunk aligned to its size, or null when memory runs out: twice its size mapped, and
// what lies outside the aligned part unmapped at once.
void* map_chunk() {
  void* mapped =
      ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~std::uintptr_t{kChunkBytes - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = aligned + kChunkBytes;
  if (start + 2 * kChunkBytes > end)
    ::munmap(reinterpret_cast<void*>(end), start + 2 * kChunkBytes - end);
  return reinterpret_cast<void*>(aligned);
}

// Frees `self` as it was made; runs no interpreter code, so on any thread for an object no
// interpreter code has seen.
void release_held(PyObject* self) {
  switch (reinterpret_cast<HeldBytes*>(self)->storage) {
    case Storage::interpreter:
      PyObject_Free(self);
      break;
    case Storage::own_block:
      std::free(self);
      break;
    case Storage::chunk:
      // Chunks are aligned to their size, so an object finds its chunk by its address.
      let_go_of_chunk(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(self) &
                                              ~std::uintptr_t{kChunkBytes - 1}));
      break;
  }
}

void held_bytes_dealloc(PyObject* self) {
  release_held(self);
}

PyTypeObject g_held_bytes_type = [] {
  PyTypeObject type = pavix::py::static_type_object();
  type.tp_name = "pavix._DeferredBytes";
  type.tp_basicsize = sizeof(HeldBytes);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_dealloc = held_bytes_dealloc;
  return type;
}();

// Whether `packed` may hold a lone surrogate, encoded as UTF-8 encodes any other code point
// (ED A0..BF); a number of a packed form may look like one too, which only costs the value
// being made.
bool may_hold_surrogates(std::string_view packed) {
  for (std::size_t at = packed.find('\xED'); at != std::string_view::npos;
       at = packed.find('\xED', at + 1)) {
    if (at + 1 < packed.size() && (static_cast<unsigned char>(packed[at + 1]) & 0xE0) == 0xA0)
      return true;
  }
  return false;
}

}  // namespace

void ready_deferred_bytes() {
  if (!(g_held_bytes_type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&g_held_bytes_type) < 0)
    pavix::py::throw_pending();
}

PyObject* new_deferred_bytes(const DataModelClasses& classes, std::string_view bytes,
                             const record::DeferredKind* kind) {
  ready_deferred_bytes();
  if (bytes.size() > kMostHeldBytes) throw std::bad_alloc();
  void* memory = PyObject_Malloc(offsetof(HeldBytes, bytes) + bytes.size());
  if (!memory) throw std::bad_alloc();
  auto* made = reinterpret_cast<HeldBytes*>(
      PyObject_Init(static_cast<PyObject*>(memory), &g_held_bytes_type));
  made->head.kind = kind;
  made->decoding = decoding_bits(classes.decoding());
  made->storage = Storage::interpreter;
  made->size = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(made->bytes, bytes.data(), bytes.size());
  return reinterpret_cast<PyObject*>(made);
}

WorkerChunks::~WorkerChunks() {
  close();
}

void WorkerChunks::close() {
  if (chunk_) let_go_of_chunk(std::exchange(chunk_, nullptr));
}

void* WorkerChunks::place(std::size_t size) {
  size = (size + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment;
  if (!chunk_ || used_ + size > kChunkBytes) {
    close();
    void* chunk = map_chunk();
    if (!chunk) return nullptr;
    new (chunk) ChunkHead{1};  // the filler's own hold
    chunk_ = chunk;
    used_ = kFirstPlace;
  }
  static_cast<ChunkHead*>(chunk_)->alive.fetch_add(1, std::memory_order_relaxed);
  void* place = static_cast<char*>(chunk_) + used_;
  used_ += size;
  return place;
}

PyObject* new_deferred_bytes_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                      std::string_view bytes, const record::DeferredKind* kind) {
  // Read without the lock: ready_deferred_bytes ran before any thread started making these.
  if (!(g_held_bytes_type.tp_flags & Py_TPFLAGS_READY)) return nullptr;
  if (bytes.size() > kMostHeldBytes) return nullptr;
  const std::size_t size = offsetof(HeldBytes, bytes) + bytes.size();
  const bool chunked = size <= kMostChunked;
  void* memory = chunked ? chunks.place(size) : std::malloc(size);
  if (!memory) return nullptr;
  // What PyObject_Init does, for an object nothing else can see yet: the type is static, so
  // no reference to it is taken.
  auto* object = static_cast<PyObject*>(memory);
  Py_SET_TYPE(object, &g_held_bytes_type);
  Py_SET_REFCNT(object, 1);
  auto* made = reinterpret_cast<HeldBytes*>(object);
  made->head.kind = kind;
  made->decoding = decoding_bits(decoding);
  made->storage = chunked ? Storage::chunk : Storage::own_block;
  made->size = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(made->bytes, bytes.data(), bytes.size());
  return object;
}

void drop_unlocked(PyObject* value) {
  release_held(value);
}

// Values of this copy of the binding only: the other extension's copy makes them with its own
// kinds' functions (and its own tables, which packed codes index), and they are read there.
std::optional<std::string_view> bytes_of(PyObject* value, const record::DeferredKind* kind) {
  if (Py_TYPE(value) != &g_held_bytes_type) return std::nullopt;
  if (reinterpret_cast<const HeldBytes*>(value)->head.kind != kind) return std::nullopt;
  return bytes_without_surrogates(value);
}

HeldBytesView held_bytes(PyObject* self) {
  const auto* held = reinterpret_cast<const HeldBytes*>(self);
  return {held->packed(), decoding_of(held->decoding)};
}

std::optional<std::string_view> bytes_without_surrogates(PyObject* self) {
  const auto* held = reinterpret_cast<const HeldBytes*>(self);
  if ((held->decoding & kKeepsSurrogates) && may_hold_surrogates(held->packed()))
    return std::nullopt;
  return held->packed();
}

namespace {

// A buffer kept for the next value up to this size (a huge value does not leave it behind).
constexpr std::size_t kKeptPackingBytes = 64 * 1024;

thread_local std::string t_packing;

}  // namespace

std::string& packing_buffer() {
  return t_packing;
}

void trim_packing_buffer() {
  if (t_packing.capacity() > kKeptPackingBytes) std::string().swap(t_packing);
}

PyObject* make_from_bytes(PyObject* self, MakeFromBytes make) {
  try {
    const auto* held = reinterpret_cast<const HeldBytes*>(self);
    DataModelClasses classes = load_data_classes();
    classes.decode_as(decoding_of(held->decoding));
    return make(classes, held->packed());
  } catch (nanobind::python_error& error) {
    error.restore();
  } catch (const std::exception& error) {
    // Whatever failed, the deferred value reports a RuntimeError with its text.
    py::set_python_error(RuntimeError(error.what()));
  }
  return nullptr;
}

}  // namespace pavix::nativeformat
