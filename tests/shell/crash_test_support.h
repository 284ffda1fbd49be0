// Shared pieces of the fault log and crash report tests: a scratch working directory (the files
// are written to the current directory), file readers, and a reader of the crash dump's streams.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "diagnostics/minidump_format.h"

namespace tavo::test {

// Makes a fresh directory the current one for the length of a test.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string name = (std::filesystem::temp_directory_path() / "tavo_crash_test_XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = name;
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  return lines;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines that start with the text.
inline std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                                  std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

// The path of this test program, as the fault records name its module.
inline std::string ProgramPath() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Reads records out of a minidump's bytes; every read is bounds-checked (a failed check fails
// the test and gives nothing).
class MinidumpReader {
 public:
  explicit MinidumpReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  template <typename T>
  std::optional<T> At(uint32_t rva) const {
    if (rva > bytes_.size() || bytes_.size() - rva < sizeof(T)) {
      ADD_FAILURE() << "record at " << rva << " lies outside the dump";
      return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes_.data() + rva, sizeof(T));
    return value;
  }

  std::optional<diagnostics::minidump::Header> Header() const {
    return At<diagnostics::minidump::Header>(0);
  }

  // The stream's location from the directory.
  std::optional<diagnostics::minidump::LocationDescriptor> Stream(uint32_t type) const {
    const std::optional<diagnostics::minidump::Header> header = Header();
    if (!header) return std::nullopt;
    for (uint32_t i = 0; i < header->number_of_streams; ++i) {
      const auto entry = At<diagnostics::minidump::Directory>(
          header->stream_directory_rva +
          i * static_cast<uint32_t>(sizeof(diagnostics::minidump::Directory)));
      if (entry && entry->stream_type == type) return entry->location;
    }
    return std::nullopt;
  }

  // A String as UTF-8 (ASCII only is enough for the tests' paths).
  std::string String(uint32_t rva) const {
    const std::optional<uint32_t> length = At<uint32_t>(rva);
    std::string text;
    if (!length) return text;
    for (uint32_t i = 0; i < *length / 2; ++i) {
      const std::optional<uint16_t> unit = At<uint16_t>(rva + 4 + 2 * i);
      if (!unit) break;
      text.push_back(static_cast<char>(*unit));
    }
    return text;
  }

  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace tavo::test
