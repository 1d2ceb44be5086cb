// The iterator protocol of a binding class, bound one way everywhere: __iter__ hands back the
// object itself and __next__ calls the class's own `next`, which ends the iteration by
// throwing nanobind's stop_iteration or by returning an object that holds nothing (or None,
// for a stream whose items are never None).
#pragma once

#include <nanobind/nanobind.h>

#include <functional>
#include <type_traits>
#include <utility>

namespace pavix::py {

enum class IterationEnd { empty, none };

// `next` is a member function or a callable taking the object; further arguments (a
// docstring, a call guard) go to __next__.
template <class Class, class Next, class... Extra>
Class& bind_iterator(Class& cls, Next next, IterationEnd end = IterationEnd::empty,
                     const Extra&... extra) {
  using Self = typename Class::Type;
  cls.def("__iter__", [](nanobind::handle self) { return nanobind::borrow(self); });
  cls.def(
      "__next__",
      [next, end](Self& self) {
        auto item = std::invoke(next, self);
        if constexpr (std::is_base_of_v<nanobind::handle, decltype(item)>) {
          if (!item.is_valid() || (end == IterationEnd::none && item.is_none()))
            throw nanobind::stop_iteration();
        }
        return item;
      },
      extra...);
  return cls;
}

}  // namespace pavix::py
