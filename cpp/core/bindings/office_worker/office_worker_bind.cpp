// pavixcore.office_worker: the byte side of the office worker client. Frames are packed
// and checked here; the worker child, its pipes and its two threads (input/output and error
// stream) are C++, and a caller waits for an operation with the interpreter lock released,
// in slices of at most 0.05 seconds, testing its cancellation event between slices.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "office_worker/byte_tail.hpp"
#include "office_worker/child_process.hpp"
#include "office_worker/frame_header.hpp"
#include "office_worker/operation_runner.hpp"
#include "office_worker/stderr_drainer.hpp"
#include "office_worker/worker_errors.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::office_worker::binding {
namespace {

// Gives Python the frame codec and handles on a worker child, the reader of its error stream and
// the runner of its input and output. encode_frame and decode_frame turn a ProtocolFrame into
// bytes and back, while the runner's write and read move such bytes as submitted operations that
// the caller waits for in slices. The handles are built in order, child, drainer, runner, because
// each constructor takes the earlier ones; they share the native objects by shared_ptr, so Python
// may drop the handles in any order.
const py::ModuleAttribute kDumps{"json", "dumps"};
const py::ModuleAttribute kLoads{"json", "loads"};
const py::ModuleAttribute kUuid{"uuid", "UUID"};
const py::ModuleAttribute kProtocolFrame{"pavix.office.protocol", "ProtocolFrame"};
const py::ModuleAttribute kRaiseIfCancelled{"pavix._output.atomic", "raise_if_cancelled"};
// Read at every wait, so the module constant is the one switch.
const py::ModuleAttribute kPollSeconds{"pavix.office.process", "_CANCELLATION_POLL_SECONDS"};

nb::object attribute(const py::ModuleAttribute& name) {
  return py::checked(name.get());
}

std::string_view bytes_view(const nb::bytes& data) {
  return {data.c_str(), data.size()};
}

// A negative limit becomes 0 instead of wrapping round: -1 cast straight to uint64 would be
// 18446744073709551615, in effect no limit.
std::uint64_t frame_limit(nb::handle max_frame_bytes) {
  const long long value = nb::cast<long long>(max_frame_bytes);
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// ---- frames ------------------------------------------------------------------------------

nb::bytes encode_frame(nb::handle frame, nb::handle max_frame_bytes) {
  nb::object payload = frame.attr("payload");
  nb::dict options;
  // Non-ASCII text stays as it is, so that é takes two bytes of UTF-8 and not the six of an
  // escape, and the separators carry no spaces: {"a": 1} is written as {"a":1}. Both leave more of
  // the frame limit to the content.
  options["ensure_ascii"] = false;
  options["separators"] = nb::make_tuple(",", ":");
  nb::object text = attribute(kDumps)(*nb::make_tuple(payload), **options);
  const std::string_view utf8 = py::utf8_view(text);
  // The views taken here and of the JSON text own nothing, so the Python objects behind them stay
  // in locals until the frame has been encoded.
  const nb::bytes request_id_bytes = nb::cast<nb::bytes>(frame.attr("request_id").attr("bytes"));
  const std::string_view request_id = bytes_view(request_id_bytes);
  FrameHeader header;
  // The casts to uint16 throw for a value outside 0 to 65535, so an oversized version or type is
  // refused and not cut down.
  header.major = nb::cast<std::uint16_t>(frame.attr("major"));
  header.minor = nb::cast<std::uint16_t>(frame.attr("minor"));
  header.frame_type = nb::cast<std::uint16_t>(frame.attr("frame_type"));
  const int required = PyObject_IsTrue(frame.attr("required").ptr());
  if (required < 0) py::throw_pending();
  // Bit 0 of the flags carries required; decode_frame reads back that bit alone and ignores the
  // others.
  header.flags = required ? 1 : 0;
  header.request_id = request_id;
  const std::string encoded = encode_frame(header, utf8, frame_limit(max_frame_bytes));
  return nb::bytes(encoded.data(), encoded.size());
}

nb::object decode_frame(const nb::bytes& data, nb::handle max_frame_bytes) {
  const std::string_view bytes = bytes_view(data);
  // The check comes before the payload is cut out, since substr throws its own out_of_range for
  // data shorter than the header.
  const FrameHeader header = check_frame(bytes, frame_limit(max_frame_bytes));
  const std::string_view payload = bytes.substr(kHeaderBytes);
  // Decoding here fixes the payload as strict UTF-8. Given bytes, json.loads would detect the
  // encoding itself and also take UTF-16 or UTF-32.
  PyObject* text =
      PyUnicode_DecodeUTF8(payload.data(), static_cast<Py_ssize_t>(payload.size()), "strict");
  if (!text) py::throw_pending();
  nb::object value = attribute(kLoads)(nb::steal(text));
  // JSON such as [] or 3 parses without error but is no payload.
  if (!PyDict_Check(value.ptr())) throw_error(ErrorCode::office_payload_not_object);
  nb::dict keywords;
  // UUID takes a hexadecimal string as its first positional argument, so the raw bytes must go in
  // by keyword.
  keywords["bytes"] = nb::bytes(header.request_id.data(), header.request_id.size());
  nb::object request_id = attribute(kUuid)(**keywords);
  return attribute(kProtocolFrame)(header.frame_type, request_id, value, (header.flags & 1) != 0,
                                   header.major, header.minor);
}

// ---- the byte tail -----------------------------------------------------------------------

class PyByteTail {
 public:
  explicit PyByteTail(nb::handle max_bytes) : tail_(checked_size(max_bytes)) {}

  // Shared with PyStderrDrainer, so both refuse a size of zero or less with the same error, before
  // the cast to an unsigned type could turn -1 into a huge one.
  static std::size_t checked_size(nb::handle max_bytes) {
    const long long value = nb::cast<long long>(max_bytes);
    if (value <= 0) throw_error(ErrorCode::max_bytes_not_positive);
    return static_cast<std::size_t>(value);
  }

  void append(const nb::bytes& data) { tail_.append(bytes_view(data)); }
  nb::str text() const { return py::to_str_replacing(tail_.bytes()); }
  nb::bytes raw() const {
    const std::string bytes = tail_.bytes();
    return nb::bytes(bytes.data(), bytes.size());
  }
  std::size_t size() const { return tail_.size(); }
  std::size_t pieces() const { return tail_.pieces(); }

 private:
  ByteTail tail_;
};

// ---- the child, its drainer and its runner ----------------------------------------------

class PyChildProcess {
 public:
  PyChildProcess(const std::string& program, const std::vector<std::string>& arguments)
      : child_(std::make_shared<ChildProcess>(program, arguments)) {}

  int pid() const { return child_->pid(); }
  std::optional<int> poll() { return child_->poll(); }
  // The wait can last for the given seconds, so other Python threads run meanwhile.
  std::optional<int> wait(double seconds) {
    return py::run_released([&] { return child_->wait(seconds); });
  }
  void terminate() { child_->terminate(); }
  void kill() { child_->kill(); }
  bool has_stdin() const { return child_->stdin_fd() >= 0; }
  bool has_stdout() const { return child_->stdout_fd() >= 0; }
  bool has_stderr() const { return child_->stderr_fd() >= 0; }
  void close_stdin() { child_->close_stdin(); }
  // In a forked copy of the parent: let go of the pipes, neither signalling nor waiting.
  void detach_after_fork() {
    // After a fork each process has its own descriptor table, so closing these copies leaves the
    // parent's pipes open.
    child_->close_stdin();
    child_->close_stdout();
    child_->close_stderr();
  }

  // Public so that the drainer and the runner can take a share, which keeps the child object alive
  // after its Python handle has gone.
  std::shared_ptr<ChildProcess> child_;
};

class PyStderrDrainer {
 public:
  PyStderrDrainer(PyChildProcess& process, nb::handle tail_bytes)
      : child_(process.child_),
        drainer_(std::make_shared<StderrDrainer>(child_->stderr_fd(),
                                                 PyByteTail::checked_size(tail_bytes))) {}
  // Moving the pointer into a heap holder that is never deleted keeps the count above zero, so the
  // drainer's destructor does not run in the copy.
  ~PyStderrDrainer() {
    // In a forked copy the reader thread does not exist, and its synchronisation objects may
    // still show it waiting: destroying them could block for ever, so they are left alone.
    if (::getpid() != owner_pid_) new std::shared_ptr<StderrDrainer>(std::move(drainer_));
  }

  // Waiting for the end of the stream may block, so the lock is released for it; the str is made
  // only once the lock is held again.
  nb::str text(bool wait_for_eof) {
    std::string bytes = py::run_released([&] { return drainer_->bytes(wait_for_eof); });
    return py::to_str_replacing(bytes);
  }
  void finish() {
    // The drainer finishes before the descriptor is closed: a thread still reading could otherwise
    // meet a closed number, or one reused for another file.
    py::run_released([&] { drainer_->finish(); });
    child_->close_stderr();
  }
  bool running() { return drainer_->running(); }

  // Declared before drainer_, because members are initialised in this order and the drainer's
  // initialiser reads child_->stderr_fd().
  std::shared_ptr<ChildProcess> child_;
  std::shared_ptr<StderrDrainer> drainer_;
  pid_t owner_pid_ = ::getpid();
};

class PyOperationRunner {
 public:
  // The runner is given plain references to the child and the drainer. Both shares are declared
  // before runner_, so they are set first and released after it is destroyed.
  PyOperationRunner(PyChildProcess& process, PyStderrDrainer& drainer)
      : child_(process.child_),
        drainer_(drainer.drainer_),
        runner_(std::make_unique<OperationRunner>(*child_, *drainer_)) {}
  ~PyOperationRunner() {
    // As for the drainer: a forked copy leaves the thread's objects alone.
    if (::getpid() != owner_pid_) {
      (void)runner_.release();
      new std::shared_ptr<StderrDrainer>(std::move(drainer_));
    }
  }

  void write(const nb::bytes& data, double timeout, nb::handle cancellation) {
    check_open();
    // Tested before submitting, so a call cancelled beforehand sends nothing to the worker.
    raise_if_cancelled(cancellation);
    // The bytes are copied because the operation may outlive this call: wait can leave by timeout
    // or cancellation, after which Python may free data.
    wait(runner_->submit_write(std::string(bytes_view(data))), timeout, cancellation);
  }

  nb::bytes read(nb::handle max_frame_bytes, double timeout, nb::handle cancellation) {
    check_open();
    raise_if_cancelled(cancellation);
    const std::string frame =
        wait(runner_->submit_read(frame_limit(max_frame_bytes)), timeout, cancellation);
    return nb::bytes(frame.data(), frame.size());
  }

  void close() {
    // Closing may have to wait for the runner's thread, so it does not hold up other Python
    // threads.
    py::run_released([&] { runner_->close(); });
  }
  bool closed() const { return runner_->closed(); }

 private:
  void check_open() const {
    if (runner_->closed()) throw_error(ErrorCode::office_io_runner_closed);
  }

  static void raise_if_cancelled(nb::handle cancellation) {
    if (cancellation.is_none()) return;
    attribute(kRaiseIfCancelled)(cancellation);
  }

  std::string wait(const std::shared_ptr<PendingResult>& pending, double timeout,
                   nb::handle cancellation) {
    using clock = std::chrono::steady_clock;
    // A steady clock keeps the deadline right when the system time is changed.
    const auto deadline = clock::now() + std::chrono::duration<double>(timeout);
    const double poll_seconds = nb::cast<double>(attribute(kPollSeconds));
    // With a timeout of 0.12 and a poll of 0.05 the slices are 0.05, 0.05 and about 0.02, then the
    // call times out. A timeout of zero or less fails on the first pass, although the operation
    // has already been submitted.
    for (;;) {
      // A signal (Ctrl-C) is handled between slices, as a cancellation is.
      if (PyErr_CheckSignals() != 0) py::throw_pending();
      // Comes before the deadline test, so a call both cancelled and out of time reports the
      // cancellation.
      raise_if_cancelled(cancellation);
      const double remaining = std::chrono::duration<double>(deadline - clock::now()).count();
      if (remaining <= 0) {
        pavix::throw_error(pavix::ErrorCode::office_timed_out);
      }
      const double slice = std::min(poll_seconds, remaining);
      // A result that arrives during the last slice ends the loop here and is returned, as the
      // deadline is not tested again.
      if (py::run_released([&] { return pending->wait_for(slice); })) break;
    }
    // take hands over the result or throws the operation's failure. Only WorkerEnded is translated
    // here, to put what the worker said into the message; other exceptions pass through.
    try {
      return pending->take();
    } catch (const WorkerEnded& ended) {
      const nb::str said = py::to_str_replacing(ended.said);
      pavix::throw_error(pavix::ErrorCode::office_worker_ended, said.c_str());
    }
  }

  std::shared_ptr<ChildProcess> child_;
  std::shared_ptr<StderrDrainer> drainer_;
  std::unique_ptr<OperationRunner> runner_;
  pid_t owner_pid_ = ::getpid();
};

}  // namespace
}  // namespace pavix::office_worker::binding

PAVIX_BINDINGS(office_worker) {
  using namespace pavix::office_worker::binding;
  nb::module_ sub =
      pavix::bind::submodule(m, "office_worker", "The byte side of the office worker client");
  sub.def("encode_frame", &encode_frame, nb::arg("frame"), nb::arg("max_frame_bytes"));
  sub.def("decode_frame", &decode_frame, nb::arg("data"), nb::arg("max_frame_bytes"));
  nb::class_<PyByteTail>(sub, "ByteTail")
      .def(nb::init<nb::handle>(), nb::arg("max_bytes"))
      .def("append", &PyByteTail::append, nb::arg("data"))
      .def("text", &PyByteTail::text)
      .def("raw", &PyByteTail::raw)
      .def_prop_ro("size", &PyByteTail::size)
      .def_prop_ro("pieces", &PyByteTail::pieces);
  nb::class_<PyChildProcess>(sub, "ChildProcess")
      .def(nb::init<const std::string&, const std::vector<std::string>&>(), nb::arg("program"),
           nb::arg("arguments"))
      .def_prop_ro("pid", &PyChildProcess::pid)
      .def("poll", &PyChildProcess::poll)
      .def("wait", &PyChildProcess::wait, nb::arg("seconds"))
      .def("terminate", &PyChildProcess::terminate)
      .def("kill", &PyChildProcess::kill)
      .def_prop_ro("has_stdin", &PyChildProcess::has_stdin)
      .def_prop_ro("has_stdout", &PyChildProcess::has_stdout)
      .def_prop_ro("has_stderr", &PyChildProcess::has_stderr)
      .def("close_stdin", &PyChildProcess::close_stdin)
      .def("detach_after_fork", &PyChildProcess::detach_after_fork);
  // wait_for_eof is keyword-only, so a call that may block has to say so by name.
  nb::class_<PyStderrDrainer>(sub, "StderrDrainer")
      .def(nb::init<PyChildProcess&, nb::handle>(), nb::arg("process"), nb::arg("tail_bytes"))
      .def("text", &PyStderrDrainer::text, nb::kw_only(), nb::arg("wait_for_eof") = false)
      .def("finish", &PyStderrDrainer::finish)
      .def_prop_ro("running", &PyStderrDrainer::running);
  // No keep_alive is needed between these classes, since the runner holds its own shares of the
  // child and the drainer.
  nb::class_<PyOperationRunner>(sub, "OperationRunner")
      .def(nb::init<PyChildProcess&, PyStderrDrainer&>(), nb::arg("process"), nb::arg("drainer"))
      .def("write", &PyOperationRunner::write, nb::arg("data"), nb::arg("timeout"),
           nb::arg("cancellation").none() = nb::none())
      .def("read", &PyOperationRunner::read, nb::arg("max_frame_bytes"), nb::arg("timeout"),
           nb::arg("cancellation").none() = nb::none())
      .def("close", &PyOperationRunner::close)
      .def_prop_ro("closed", &PyOperationRunner::closed);
}
