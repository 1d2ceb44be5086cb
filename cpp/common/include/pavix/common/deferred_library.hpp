// Shared libraries that only some formats need (SQLite spools, ZIP packages, the XLSX writer)
// are opened at their first use, not when the extension loads, so that importing the package
// does not pay for them. Each library's functions are gathered in a table of pointers typed
// from its own header (see pavix/io/sqlite_api.hpp); the table is filled once, on first use,
// and the library stays open for the life of the process.
#pragma once

namespace pavix {

class DeferredLibrary {
 public:
  // Opens the library; throws the error naming it when it cannot be loaded.
  explicit DeferredLibrary(const char* soname);

  // The address of one of its functions as `Function`; throws when it has none of that name.
  template <typename Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(address(name));
  }

 private:
  void* address(const char* name) const;

  const char* soname_;
  void* handle_;
};

}  // namespace pavix

// Declares a table `Name` with one member per function of `FUNCTIONS(X)`, typed as the
// function's own declaration, and `const Name& accessor()`, which fills it on first use.
#define PAVIX_DEFERRED_TABLE_MEMBER(name) decltype(&::name) name;
#define PAVIX_DEFERRED_TABLE(Name, accessor, FUNCTIONS) \
  struct Name {                                         \
    FUNCTIONS(PAVIX_DEFERRED_TABLE_MEMBER)              \
  };                                                    \
  const Name& accessor();

// Defines the accessor of a table declared with PAVIX_DEFERRED_TABLE, opening `soname`.
#define PAVIX_DEFERRED_TABLE_LOOKUP(name) \
  table.name = library.function<decltype(table.name)>(#name);
#define PAVIX_DEFINE_DEFERRED_TABLE(Name, accessor, FUNCTIONS, soname) \
  const Name& accessor() {                                             \
    static const Name filled = [] {                                    \
      const ::pavix::DeferredLibrary library(soname);                  \
      Name table{};                                                    \
      FUNCTIONS(PAVIX_DEFERRED_TABLE_LOOKUP)                           \
      return table;                                                    \
    }();                                                               \
    return filled;                                                     \
  }
