// Builds bank listing texts for tests and plants a bank list (its data file and its listing)
// where the bank list loader finds them: id lines with the two eight-digit hex words at offsets
// 9 and 21, definitions with one value, arrays with one element every 11 characters, and any raw
// line a hostile case needs. The data path is planted at its guest buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>

#include "platform/files_temp_tree.h"

namespace tavo::sound::data::test {

// The listing format's texts, as the loader's program data gives them.
inline constexpr std::string_view kListingDefineMarker = "define ";
inline constexpr std::string_view kListingValueMarker = "with value ";
inline constexpr std::string_view kListingArrayPrefix = "ARRAY_OF_";
inline constexpr char kListingArraySuffixStart = 'A';
inline constexpr std::string_view kListingDataSuffix = ".bnk";
inline constexpr std::string_view kListingTextSuffix = ".lst";
// The guest address of the sound data path buffer (1,024 bytes).
inline constexpr uint32_t kListingDataPathAddress = 0x82C88600;

class BankListingWriter {
 public:
  // "sound id " (9 characters), the high word, " -- " (4), the low word: 29 characters.
  static std::string IdField(uint64_t id) {
    char text[40];
    std::snprintf(text, sizeof(text), "sound id %08X -- %08X", static_cast<uint32_t>(id >> 32),
                  static_cast<uint32_t>(id));
    return text;
  }

  // A line with the id and nothing else.
  BankListingWriter& Id(uint64_t id) { return Line(IdField(id)); }
  // A line with the id and a definition of one value (value text as written, e.g. "0x0000002A").
  BankListingWriter& Define(uint64_t id, std::string_view name, std::string_view value) {
    return Line(IdField(id) + " " + std::string(kListingDefineMarker) + std::string(name) + " " +
                std::string(kListingValueMarker) + std::string(value));
  }
  // A line with the id and a definition without a value.
  BankListingWriter& DefineWithoutValue(uint64_t id, std::string_view name) {
    return Line(IdField(id) + " " + std::string(kListingDefineMarker) + std::string(name));
  }
  // A line with the id and an array definition: the name gets the array prefix, each element is
  // written as "0x" and eight hex digits, separated by single spaces.
  BankListingWriter& Array(uint64_t id, std::string_view name,
                           const std::vector<uint32_t>& elements) {
    std::string line = IdField(id) + " " + std::string(kListingDefineMarker) +
                       std::string(kListingArrayPrefix) + std::string(name) + " " +
                       std::string(kListingValueMarker);
    for (size_t i = 0; i < elements.size(); ++i) {
      char element[16];
      std::snprintf(element, sizeof(element), "0x%08X", elements[i]);
      if (i != 0) line += ' ';
      line += element;
    }
    return Line(line);
  }
  // A line as given.
  BankListingWriter& Line(std::string_view line) {
    text_ += line;
    text_ += line_end_;
    return *this;
  }
  // The line end written after each following line ("\r\n" by default).
  BankListingWriter& LineEnd(std::string_view end) {
    line_end_ = end;
    return *this;
  }

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::string line_end_ = "\r\n";
};

// Plants the sound data path ("game:\sound\") at its guest buffer and writes a bank list's files
// below the tree's game folder ("sound/<name>.bnk", "sound/<name>.lst"). Either may be left out.
class BankListPlanter {
 public:
  explicit BankListPlanter(const tavo::test::TempTree& tree) : tree_(tree) {}

  static constexpr std::string_view kGuestDataPath = "game:\\sound\\";

  void PlantDataPath(std::string_view path = kGuestDataPath) const {
    vdk::guest::WriteString(kListingDataPathAddress, std::string(path), 1024);
  }
  void WriteDataFile(std::string_view name, const std::vector<uint8_t>& bytes) const {
    tree_.Write("game/sound/" + std::string(name) + std::string(kListingDataSuffix),
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  void WriteListing(std::string_view name, std::string_view text) const {
    tree_.Write("game/sound/" + std::string(name) + std::string(kListingTextSuffix), text);
  }

 private:
  const tavo::test::TempTree& tree_;
};

}  // namespace tavo::sound::data::test
