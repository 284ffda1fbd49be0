// A small assembler for compiled sound scripts, for tests: instruction words and stored arguments
// laid out big-endian with every element starting at a multiple of 4 (the interpreter realigns
// after each handler), and a script data block (string pool, code sections, entry records, block
// table) with the 25 header words that describe it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sound_script_test {

// Type codes of stored arguments.
enum ArgCode : uint32_t {
  kArgInt = 1,
  kArgFloat = 2,
  kArgByte = 3,
  kArgBool = 4,
  kArgShort = 5,
  kArgString = 6,
  kArgDataVar = 7,
  kArgDataConst = 8,
  kArgNamed1 = 9,
  kArgNamed1Const = 10,
  kArgNamed2 = 11,
  kArgNamed2Const = 12,
  kArgStackVar = 13,
  kArgStackConst = 14,
  kArgLocalRef = 15,
  kArgLocalValue = 16,
  kArgVarName = 17,
  kArgLocalRefConst = 18,
  kArgId64 = 19,
};

// Code of one block: append elements, then take the bytes.
class ScriptCode {
 public:
  // An instruction word: operation code in the low 16 bits, high bits as given.
  ScriptCode& Op(uint32_t code, uint32_t high = 0) { return Word((high << 16) | (code & 0xFFFF)); }
  // A bare word (immediate operands, raw words).
  ScriptCode& Word(uint32_t word) {
    Align();
    Put32(word);
    return *this;
  }
  // An argument with a 32-bit operand (codes 1, 2, 6 to 18 and any unknown code).
  ScriptCode& Arg(uint32_t code, uint32_t operand) {
    Align();
    Put32(code);
    Put32(operand);
    return *this;
  }
  ScriptCode& Int(int32_t value) { return Arg(kArgInt, static_cast<uint32_t>(value)); }
  ScriptCode& Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Arg(kArgFloat, bits);
  }
  // One byte after the code; the element then ends at +5.
  ScriptCode& Byte(uint8_t value) {
    Align();
    Put32(kArgByte);
    bytes_.push_back(value);
    return *this;
  }
  // The 32-bit truth field (its first byte belongs to the argument).
  ScriptCode& Bool(uint32_t field) { return Arg(kArgBool, field); }
  ScriptCode& Short(uint16_t value) {
    Align();
    Put32(kArgShort);
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  ScriptCode& Id64(uint32_t first, uint32_t second) {
    Arg(kArgId64, first);
    Put32(second);
    return *this;
  }
  ScriptCode& Data(uint32_t offset) { return Arg(kArgDataVar, offset); }
  ScriptCode& Stack(uint32_t distance) { return Arg(kArgStackVar, distance); }

  // Offset at which the next element starts.
  uint32_t Here() const { return (static_cast<uint32_t>(bytes_.size()) + 3) & ~3u; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = bytes_;
    out.resize(Here(), 0);
    return out;
  }

 private:
  void Align() { bytes_.resize(Here(), 0); }
  void Put32(uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes_.push_back(static_cast<uint8_t>(word >> shift));
  }
  std::vector<uint8_t> bytes_;
};

// A script data block and its header words.
class ScriptImage {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;
  enum Section : uint32_t {
    kPool = 0,
    kStop = 1,
    kStart = 2,
    kRun = 3,
    kEntries = 4,
    kExtra = 7,
  };

  // Adds a text to the string pool (each text once) and returns its offset there.
  uint32_t Text(std::string_view text) {
    const auto found = texts_.find(std::string(text));
    if (found != texts_.end()) return found->second;
    const auto offset = static_cast<uint32_t>(pool_.size());
    pool_.insert(pool_.end(), text.begin(), text.end());
    pool_.push_back(0);
    texts_.emplace(std::string(text), offset);
    return offset;
  }
  // The code of the stop, start, run or extra block, with its stack size (not for kExtra).
  void Block(Section section, const ScriptCode& code, uint32_t stack_size = 0) {
    blocks_[section] = code.Bytes();
    if (section == kRun) words_[2] = stack_size;
    if (section == kStart) words_[3] = stack_size;
    if (section == kStop) words_[4] = stack_size;
  }
  // A script entry named name running the code; returns its index.
  uint32_t Entry(std::string_view name, const ScriptCode& code, uint32_t stack_size = 0) {
    entries_.push_back({Text(name), code.Bytes(), stack_size});
    return static_cast<uint32_t>(entries_.size() - 1);
  }
  // A nested block of the block table; returns its index.
  uint32_t TableBlock(const ScriptCode& code, uint32_t stack_size) {
    table_.push_back({0, code.Bytes(), stack_size});
    return static_cast<uint32_t>(table_.size() - 1);
  }
  void DataSize(uint32_t size) { words_[7] = size; }
  void Word(uint32_t index, uint32_t value) { words_[index] = value; }

  // Lays the data block out: pool, the four blocks, the entries' code and the table blocks'
  // code, then section 4 (entry records, then the block table). Fills the header words.
  std::vector<uint8_t> Build() {
    std::vector<uint8_t> data;
    for (uint32_t s = 0; s < 8; ++s) {
      words_[8 + 2 * s] = kAbsent;
      words_[9 + 2 * s] = 0;
    }
    auto place = [&](uint32_t section, const std::vector<uint8_t>& bytes) {
      words_[8 + 2 * section] = static_cast<uint32_t>(data.size());
      words_[9 + 2 * section] = static_cast<uint32_t>(bytes.size());
      data.insert(data.end(), bytes.begin(), bytes.end());
      data.resize((data.size() + 3) & ~size_t{3}, 0);
    };
    if (!pool_.empty()) place(kPool, pool_);
    for (const auto& [section, bytes] : blocks_)
      place(section, bytes);
    auto code_of = [&](std::vector<Record>& records) {
      for (auto& record : records) {
        record.code_offset = static_cast<uint32_t>(data.size());
        data.insert(data.end(), record.code.begin(), record.code.end());
      }
    };
    code_of(entries_);
    code_of(table_);
    std::vector<uint8_t> section4;
    for (const auto& e : entries_) {
      for (uint32_t w : {e.code_offset, static_cast<uint32_t>(e.code.size()), e.stack, e.name}) {
        Append32(section4, w);
      }
    }
    for (const auto& b : table_) {
      for (uint32_t w : {b.code_offset, static_cast<uint32_t>(b.code.size()), b.stack}) {
        Append32(section4, w);
      }
    }
    words_[5] = static_cast<uint32_t>(entries_.size());
    words_[6] = table_.empty() ? 0 : 1;
    if (!entries_.empty() || !table_.empty()) place(kEntries, section4);
    return data;
  }
  // The 25 header words (after Build).
  const std::array<uint32_t, 25>& Header() const { return words_; }
  // Offset of the block table in the data block (after Build).
  uint32_t BlockTableOffset() const { return words_[8 + 2 * kEntries] + 16 * words_[5]; }

 private:
  struct Record {
    uint32_t name;  // pool offset of an entry's name (0 for a table block)
    std::vector<uint8_t> code;
    uint32_t stack;
    uint32_t code_offset = 0;
  };
  static void Append32(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(word >> shift));
  }
  std::array<uint32_t, 25> words_{24, 8};
  std::vector<uint8_t> pool_;
  std::map<std::string, uint32_t> texts_;
  std::map<uint32_t, std::vector<uint8_t>> blocks_;
  std::vector<Record> entries_;
  std::vector<Record> table_;
};

}  // namespace sound_script_test
