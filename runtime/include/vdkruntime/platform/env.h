// The runtime's own environment: a copy of the process environment taken at first use, which the
// program reads and changes instead of the C library's. setenv and unsetenv are unsafe while other
// threads read the environment; this copy is guarded by a mutex, so any thread may read or change
// it at any time. Child processes receive it through Block (for posix_spawn's envp).
//
// Nothing here ever changes the process environment itself: a variable set with env::set is seen
// by env::get and by children started with a Block, not by getenv.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdk::platform::env {

// A variable name is valid when it is not empty and holds neither '=' nor a NUL.
bool valid_name(std::string_view name);

// The variable's value; nothing when it is not set. A variable set to "" is set.
std::optional<std::string> get(std::string_view name);

// True when the variable is set (to any value, empty included).
bool is_set(std::string_view name);

// Sets or replaces the variable. False, and nothing changes, for an invalid name or a value
// holding a NUL.
bool set(std::string_view name, std::string_view value);

// Removes the variable; removing one that is not set does nothing.
void unset(std::string_view name);

// Every variable as (name, value), sorted by name.
std::vector<std::pair<std::string, std::string>> snapshot();

// A "NAME=VALUE" array terminated by a null pointer, as execve and posix_spawn take it. The block
// owns its strings; it is a copy, unaffected by later changes.
class Block {
 public:
  // The runtime environment as it is now, with (name, value) overrides applied on top (an
  // override with an invalid name is skipped).
  static Block Current(const std::vector<std::pair<std::string, std::string>>& overrides = {});

  Block(const Block& other);
  Block& operator=(const Block& other);
  Block(Block&&) noexcept = default;
  Block& operator=(Block&&) noexcept = default;
  ~Block() = default;

  char* const* envp() const { return pointers_.data(); }
  size_t size() const { return entries_.size(); }

 private:
  explicit Block(std::vector<std::string> entries);
  void Point();

  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace vdk::platform::env
