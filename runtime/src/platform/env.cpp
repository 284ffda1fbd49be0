/*
 * Keeps a private copy of the environment variables, filled from environ on first use, and answers
 * reads and writes from it under one mutex. The free functions check names and values, then call
 * the single shared instance. Changes stay in the copy, so getenv in the same process does not see
 * them. Block merges the copy with overrides into a null-terminated array of "NAME=value" strings,
 * the layout execve takes.
 */
#include <map>
#include <mutex>

#include <vdkruntime/platform/env.h>

extern "C" char** environ;

namespace vdk::platform::env {

namespace {

class Environment {
 public:
  // Seeded once from the process environment; later process-level changes are not seen.
  Environment() {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      std::string_view text(*entry);
      // Only the first '=' separates, so "A=b=c" becomes the name "A" with the value "b=c".
      const size_t equals = text.find('=');
      // An entry without '=' or with an empty name is not a variable.
      if (equals == std::string_view::npos || equals == 0) continue;
      // If environ lists a name twice, try_emplace keeps the first entry.
      variables_.try_emplace(std::string(text.substr(0, equals)), text.substr(equals + 1));
    }
  }

  std::optional<std::string> Get(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = variables_.find(name);
    if (it == variables_.end()) return std::nullopt;
    return it->second;
  }

  void Set(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    variables_.insert_or_assign(std::string(name), std::string(value));
  }

  void Unset(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = variables_.find(name); it != variables_.end()) variables_.erase(it);
  }

  std::vector<std::pair<std::string, std::string>> Snapshot() {
    std::lock_guard lock(mutex_);
    return {variables_.begin(), variables_.end()};
  }

 private:
  std::mutex mutex_;
  // std::less<> lets find take a string_view without building a string first. The map's order also
  // makes snapshots sorted by name.
  std::map<std::string, std::string, std::less<>> variables_;
};

// Never destroyed, so that code running during process exit can still read it.
Environment& TheEnvironment() {
  static Environment* environment = new Environment();
  return *environment;
}

}  // namespace

bool valid_name(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::optional<std::string> get(std::string_view name) {
  if (!valid_name(name)) return std::nullopt;
  return TheEnvironment().Get(name);
}

bool is_set(std::string_view name) {
  return get(name).has_value();
}

bool set(std::string_view name, std::string_view value) {
  // A NUL inside the value would cut the entry short once Block hands it out as a C string.
  if (!valid_name(name) || value.find('\0') != std::string_view::npos) return false;
  TheEnvironment().Set(name, value);
  return true;
}

void unset(std::string_view name) {
  if (valid_name(name)) TheEnvironment().Unset(name);
}

std::vector<std::pair<std::string, std::string>> snapshot() {
  return TheEnvironment().Snapshot();
}

Block Block::Current(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::map<std::string, std::string> merged;
  for (auto& [name, value] : TheEnvironment().Snapshot())
    merged.emplace(std::move(name), std::move(value));
  for (const auto& [name, value] : overrides) {
    // An override replaces the inherited value, and the later of two with the same name wins. One
    // with a bad name or a NUL is skipped without notice.
    if (valid_name(name) && value.find('\0') == std::string::npos) merged[name] = value;
  }
  std::vector<std::string> entries;
  entries.reserve(merged.size());
  for (const auto& [name, value] : merged)
    entries.push_back(name + "=" + value);
  return Block(std::move(entries));
}

Block::Block(std::vector<std::string> entries) : entries_(std::move(entries)) {
  Point();
}

// The copied strings have their own buffers, so the pointers are rebuilt; copied ones would still
// aim into the other block.
Block::Block(const Block& other) : entries_(other.entries_) {
  Point();
}

Block& Block::operator=(const Block& other) {
  if (this != &other) {
    entries_ = other.entries_;
    Point();
  }
  return *this;
}

// Must run after every change to entries_, since the pointers aim into its strings. The extra slot
// holds the closing null: two entries give three pointers.
void Block::Point() {
  pointers_.clear();
  pointers_.reserve(entries_.size() + 1);
  for (std::string& entry : entries_)
    pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

}  // namespace vdk::platform::env
