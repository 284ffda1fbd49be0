// Stored bytes of the emitter template and the data template, built from their fields in either
// byte order, for tests that put such objects into streams and data files.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "sound/framework/objects/identified_objects_api.h"
#include "sound/objects/data_template_api.h"
#include "sound/objects/emitter_template_api.h"

namespace tavo::sound::objects::test {

// Appends stored words as the stream readers take them: 32-bit words big-endian, or reversed
// when `swapped` (the serial configuration's swap flag); ids high word first, never reversed by
// the readers. The writers under mode word 1 reverse the ids' two words too: `written` gives
// those bytes.
struct StoredBytes {
  bool swapped = false;
  std::vector<uint8_t> bytes;
  bool written = false;

  static uint32_t Reversed(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
  }
  void Put(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  void Word(uint32_t value) { Put(swapped ? Reversed(value) : value); }
  void Float(float value) { Word(std::bit_cast<uint32_t>(value)); }
  void Id(uint64_t id) {
    const auto high = static_cast<uint32_t>(id >> 32);
    const auto low = static_cast<uint32_t>(id);
    Put(written && swapped ? Reversed(high) : high);
    Put(written && swapped ? Reversed(low) : low);
  }
  void Text(const std::string& text) {
    Word(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  void Raw(const std::vector<uint8_t>& raw) { bytes.insert(bytes.end(), raw.begin(), raw.end()); }
  // A 16-bit value of the table: big-endian, or its two bytes swapped when `swapped`.
  void Half(uint16_t value) {
    const uint16_t v = swapped ? static_cast<uint16_t>((value >> 8) | (value << 8)) : value;
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
  }
};

// A typed value's stored words: the tag (kind 0 and a value code) and one payload word.
struct TypedValueWords {
  uint32_t kind = 0;
  uint32_t code = 0;  // 0 integer, 1 float, 3 boolean, 4 byte
  uint32_t payload = 0;
};
inline TypedValueWords IntValue(int32_t value) {
  return {0, 0, static_cast<uint32_t>(value)};
}
inline TypedValueWords FloatValue(float value) {
  return {0, 1, std::bit_cast<uint32_t>(value)};
}

struct EmitterTemplateFields {
  uint64_t id = 0;
  uint32_t version = 2;  // the name is stored from version 2 on
  std::string name;
  std::vector<uint64_t> children;  // in the order to store them
  std::vector<std::pair<std::string, TypedValueWords>> named_values;
  float far_distance = 0.0f;   // +60
  float near_distance = 0.0f;  // +64, stored first
  float far_value = 0.0f;      // +68
  uint32_t flag_word = 1;      // the 3D flag's stored word
};

inline std::vector<uint8_t> EmitterTemplateBytes(const EmitterTemplateFields& f, bool swapped,
                                                 bool written = false) {
  StoredBytes out{swapped, {}, written};
  out.Id(f.id);
  out.Word(f.version);
  if (f.version >= 2) out.Text(f.name);
  out.Word(static_cast<uint32_t>(f.children.size()));
  for (const uint64_t child : f.children)
    out.Id(child);
  out.Word(static_cast<uint32_t>(f.named_values.size()));
  for (const auto& [name, value] : f.named_values) {
    out.Text(name);
    out.Word(value.kind);
    out.Word(value.code);
    out.Word(value.payload);
  }
  out.Float(f.near_distance);
  out.Float(f.far_distance);
  out.Float(f.far_value);
  out.Word(f.flag_word);
  return out.bytes;
}

struct DataTemplateFields {
  uint64_t id = 0;
  uint32_t version = 9;
  // Word 16 the data offset (-1: no data), word 17 the data length.
  std::array<uint32_t, 24> format = [] {
    std::array<uint32_t, 24> words{};
    words[16] = 0xFFFFFFFFu;
    return words;
  }();
  uint32_t mode_word = 0;       // stored from version 8 on
  uint32_t table_count = 0;     // stored from version 9 on
  std::vector<uint8_t> data;    // data offset + data length bytes when the offset is not -1
  std::vector<uint16_t> table;  // table_count values (version 9 on, with data only)
  std::vector<uint64_t> refs;   // with data only
};

// The data size the format words give (0 for data offset -1).
inline uint32_t DataTemplateDataSize(const DataTemplateFields& f) {
  return f.format[16] == 0xFFFFFFFFu ? 0 : f.format[16] + f.format[17];
}

// The stored form as a reader of its version takes it; version 9 is also what the writer writes
// (the mode word and the table count are written with or without data).
inline std::vector<uint8_t> DataTemplateBytes(const DataTemplateFields& f, bool swapped,
                                              bool written = false) {
  StoredBytes out{swapped, {}, written};
  out.Id(f.id);
  out.Word(f.version);
  if (f.version < 6) return out.bytes;
  out.Word(f.format[1] * 8 + f.format[0]);
  for (const uint32_t word : f.format)
    out.Word(word);
  if (f.version >= 8) out.Word(f.mode_word);
  if (f.version >= 9) out.Word(f.table_count);
  if (DataTemplateDataSize(f) == 0) return out.bytes;
  out.Raw(f.data);
  if (f.version >= 9) {
    for (const uint16_t value : f.table)
      out.Half(value);
  }
  out.Word(static_cast<uint32_t>(f.refs.size()));
  for (const uint64_t ref : f.refs)
    out.Id(ref);
  return out.bytes;
}

// A class's method table as the image holds it: its address and its first eight slots.
struct StoredClassTable {
  uint32_t table;
  uint32_t slots[8];
};

inline void PlantClassTables(std::initializer_list<StoredClassTable> tables) {
  for (const StoredClassTable& t : tables) {
    for (uint32_t slot = 0; slot < 8; ++slot)
      vdk::guest::At<vdk::be_u32>(t.table + 4 * slot) = t.slots[slot];
  }
}

// Plants the two classes' method tables as the image holds them (slots 0 delete, 1 class record,
// 2 read, 3 write, 4 set the id, 7 make an instance) and the class versions their records carry,
// for tests that create, read and write such objects without registering the classes.
inline void PlantTemplateClassTables() {
  const auto put = [](uint32_t address, uint32_t value) {
    vdk::guest::At<vdk::be_u32>(address) = value;
  };
  const uint32_t set_id = framework::kRegisteredSoundObjectSetId.kAddress;
  PlantClassTables({
      {kSoundEmitterTemplateTable,
       {kSoundEmitterTemplateDelete.kAddress, kSoundEmitterTemplateGetClassEntry.kAddress,
        kSoundEmitterTemplateRead.kAddress, kSoundEmitterTemplateWrite.kAddress, set_id, 0, 0,
        kSoundEmitterTemplateCreateInstance.kAddress}},
      {kSoundDataTemplateTable,
       {kSoundDataTemplateDelete.kAddress, kSoundDataTemplateGetClassEntry.kAddress,
        kSoundDataTemplateRead.kAddress, kSoundDataTemplateWrite.kAddress, set_id, 0, 0,
        kSoundDataTemplateCreateInstance.kAddress}},
  });
  put(kSoundEmitterTemplateClass.address() + 32, kSoundEmitterTemplateVersion);
  put(kSoundDataTemplateClass.address() + 32, kSoundDataTemplateVersion);
}

// The tables, then both classes registered under their name texts, which this plants at the
// image's addresses of them (the texts are the tests' own). The emitter template's construction
// also needs the parameter registry's entry (0x8215DF40) served, by a double.
inline constexpr char kEmitterTemplateClassText[] = "EmitterTemplate";
inline constexpr char kDataTemplateClassText[] = "DataTemplate";
inline void PlantTemplateClassWorld() {
  PlantTemplateClassTables();
  vdk::guest::WriteString(0x8200A3E8, kEmitterTemplateClassText, 32);
  vdk::guest::WriteString(0x8200B6C0, kDataTemplateClassText, 32);
  RegisterSoundEmitterTemplateClass();
  RegisterSoundDataTemplateClass();
}

}  // namespace tavo::sound::objects::test
