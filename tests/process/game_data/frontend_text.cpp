#include "game_data/frontend_text.h"

#include <string_view>

namespace tavo::test::game_data {

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

constexpr uint32_t kTextIds = kFirstFrontEndTextId + kFrontEndTextEntries;
constexpr uint32_t kDirectoryBytes = 8 * kGameLanguages;
constexpr uint32_t kArrayBytes = 4 * kTextIds;
constexpr uint32_t kCommonArrayBytes = 4;  // one id past 20,000: the empty text

}  // namespace

std::string FrontEndTextOf(uint32_t entry, uint8_t language) {
  for (const FrontEndText& text : kFrontEndTexts) {
    if (text.entry == entry) return language == kLanguageFrench ? text.french : text.english;
  }
  return {};
}

TextStoreData BuildTextStore() {
  TextStoreData data;
  const uint32_t tail_address = kTextTablesAddress;
  // The tables: the directory, the common array, the French and English arrays, then the texts.
  const uint32_t directory = tail_address;
  const uint32_t common = directory + kDirectoryBytes;
  const uint32_t french = common + kCommonArrayBytes;
  const uint32_t english = french + kArrayBytes;
  std::vector<uint8_t>& tail = data.tables;
  tail.assign(english + kArrayBytes - tail_address, 0);
  const auto add_text = [&tail, tail_address](std::string_view text) {
    const uint32_t at = tail_address + static_cast<uint32_t>(tail.size());
    tail.insert(tail.end(), text.begin(), text.end());
    tail.push_back(0);
    return at;
  };
  const uint32_t empty = add_text("");
  for (uint32_t language = 0; language < kGameLanguages; ++language) {
    Put32(tail, 8 * language, language == kLanguageFrench ? french : english);
  }
  Put32(tail, common - tail_address, empty);
  for (uint32_t id = 0; id < kTextIds; ++id) {
    Put32(tail, french - tail_address + 4 * id, empty);
    Put32(tail, english - tail_address + 4 * id, empty);
  }
  for (const FrontEndText& text : kFrontEndTexts) {
    const uint32_t id = kFirstFrontEndTextId + text.entry;
    Put32(tail, french - tail_address + 4 * id, add_text(text.french));
    Put32(tail, english - tail_address + 4 * id, add_text(text.english));
  }
  if (tail_address + tail.size() > kTextTablesLimit) tail.clear();  // no room: no tables
  // The record: two words and a half-word the lookup does not read, then the directory and the
  // common array.
  data.record.assign(20, 0);
  Put32(data.record, 12, directory);
  Put32(data.record, 16, common);
  return data;
}

}  // namespace tavo::test::game_data
