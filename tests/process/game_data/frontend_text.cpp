/*
 * Builds the byte images of the text store and its language tables, the font page's texture record
 * and the font record. Numbers are stored high byte first. Each buffer begins as zeros and fields
 * are then written at fixed offsets, so whatever is not written reads as zero.
 */
#include "game_data/frontend_text.h"

#include <string_view>

namespace tavo::test::game_data {

namespace {

// Overwrites four bytes in place, so the vector must already reach at + 4; 8888 is stored as 00 00
// 22 B8.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

// Counts ids from 0, not from the first front-end id, so that an id indexes the arrays directly:
// 100 + 448 = 548 ids, 2,192 bytes an array.
constexpr uint32_t kTextIds = kFirstFrontEndTextId + kFrontEndTextEntries;
constexpr uint32_t kDirectoryBytes = 8 * kGameLanguages;
constexpr uint32_t kArrayBytes = 4 * kTextIds;
constexpr uint32_t kCommonArrayBytes = 4;  // one id past 20,000: the empty text

}  // namespace

std::string FrontEndTextOf(uint32_t entry, uint8_t language) {
  for (const FrontEndText& text : kFrontEndTexts) {
    // Any language other than French gets the English text.
    if (text.entry == entry) return language == kLanguageFrench ? text.french : text.english;
  }
  return {};
}

TextStoreData BuildTextStore(uint32_t tables_at) {
  TextStoreData data;
  const uint32_t tail_address = tables_at;
  // The tables: the directory, the common array, the French and English arrays, then the texts.
  const uint32_t directory = tail_address;
  const uint32_t common = directory + kDirectoryBytes;
  const uint32_t french = common + kCommonArrayBytes;
  const uint32_t english = french + kArrayBytes;
  std::vector<uint8_t>& tail = data.tables;
  // Reserves the fixed part before any text is added. Counted from tables_at, the common array is
  // at 40, the French array at 44, the English at 2,236 and the first text at 4,428.
  tail.assign(english + kArrayBytes - tail_address, 0);
  const auto add_text = [&tail, tail_address](std::string_view text) {
    // The address is taken before the insert, while the size still marks where the text will
    // start.
    const uint32_t at = tail_address + static_cast<uint32_t>(tail.size());
    tail.insert(tail.end(), text.begin(), text.end());
    tail.push_back(0);
    return at;
  };
  const uint32_t empty = add_text("");
  for (uint32_t language = 0; language < kGameLanguages; ++language) {
    // An entry is 8 bytes, of which only the first word is set.
    Put32(tail, 8 * language, language == kLanguageFrench ? french : english);
  }
  Put32(tail, common - tail_address, empty);
  // Every id gets the shared empty text first; run after the next loop, this would wipe out the
  // real texts.
  for (uint32_t id = 0; id < kTextIds; ++id) {
    Put32(tail, french - tail_address + 4 * id, empty);
    Put32(tail, english - tail_address + 4 * id, empty);
  }
  for (const FrontEndText& text : kFrontEndTexts) {
    const uint32_t id = kFirstFrontEndTextId + text.entry;
    // add_text may reallocate the vector, which is harmless here because Put32 indexes it only
    // after the text is in. Entry 31 has id 131, so its French address goes at 44 + 4 * 131 = 568.
    Put32(tail, french - tail_address + 4 * id, add_text(text.french));
    Put32(tail, english - tail_address + 4 * id, add_text(text.english));
  }
  // The record: two words and a half-word the lookup does not read, then the directory and the
  // common array.
  data.record.assign(20, 0);
  Put32(data.record, 12, directory);
  Put32(data.record, 16, common);
  return data;
}

std::vector<uint8_t> BuildFontPageRecord() {
  // The fields of the texture record the load reads.
  constexpr size_t kFormatWord = 0, kFlagsWord = 20, kSizes = 24, kLevelCountWord = 52;
  constexpr size_t kNameText = 74, kNameBytes = 262;
  constexpr uint32_t kFormat8888 = 8888, kDdsFileFlag = 0x1000;
  std::vector<uint8_t> record(kFontPageRecordBytes, 0);
  Put32(record, kFormatWord, kFormat8888);
  Put32(record, kFlagsWord, kDdsFileFlag);
  // Height in the high half, width in the low: 0x00800080.
  Put32(record, kSizes, kFontPageHeight << 16 | kFontPageWidth);
  Put32(record, kSizes + 4, kFontPageHeight << 16 | kFontPageWidth);
  Put32(record, kLevelCountWord, 1);
  // Strictly less, so that a zero byte is left to end the name.
  static_assert(kFontPageName.size() < kNameBytes);
  for (size_t i = 0; i < kFontPageName.size(); ++i)
    record[kNameText + i] = static_cast<uint8_t>(kFontPageName[i]);
  return record;
}

std::vector<uint8_t> BuildFontRecord() {
  std::vector<uint8_t> record(kFontRecordBytes, 0);
  const auto put16 = [&record](size_t at, uint32_t value) {
    record[at] = static_cast<uint8_t>(value >> 8);
    record[at + 1] = static_cast<uint8_t>(value);
  };
  for (uint32_t code = kFirstFontCode; code <= kLastFontCode; ++code) {
    // Entries are indexed by character code, not by cell. For 'A', code 65, the entry is at 50 +
    // 14 * 65 = 960 and the cell is 33, so its texture corner is x 8, y 32.
    const size_t at = kGlyphEntriesAt + kGlyphEntryBytes * code;
    const uint32_t cell = code - kFirstFontCode;
    put16(at + 0, (cell % 16) * kFontCellWidth);   // texture x
    put16(at + 2, (cell / 16) * kFontCellHeight);  // texture y
    put16(at + 4, kFontCellHeight);                // height
    put16(at + 6, kFontCellWidth);                 // advance
    put16(at + 8, 256);                            // kerning reference width
    record[at + 12] = 0;                           // page
    record[at + 13] = 1;                           // present
  }
  return record;
}

}  // namespace tavo::test::game_data
