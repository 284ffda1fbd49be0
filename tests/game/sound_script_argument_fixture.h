// ScriptArgumentTest: a cursor over planted code, with a data area, a stack, a locals area and a
// string pool at fixed guest addresses, two name scopes answering from tables, typed parameters
// whose value types are planted, and doubles for the parameter base's entries that record every
// read and change notification (with the value the parameter held at that moment).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound_memory_fixture.h"
#include "sound_script_assembler.h"

namespace sound_script_test {

// The scene's string object and the handle its handle parameter holds.
inline constexpr uint32_t kStringObj = 0x38005000;
inline constexpr uint32_t kHandleValue = 0x82AB0000;

// One notification a parameter's listeners got.
struct Notice {
  char what;  // 'r' read, 'c' changed
  uint32_t parameter;
  uint32_t value;  // the parameter's value word (+28) at that moment
  bool operator==(const Notice&) const = default;
};

class ScriptArgumentTest : public SoundMemoryTest {
 public:
  static constexpr uint32_t kArea = 0x38000000;  // below the heap arenas
  static constexpr uint32_t kCursor = kArea;
  static constexpr uint32_t kCode = kArea + 0x200;
  static constexpr uint32_t kPool = kArea + 0x800;
  static constexpr uint32_t kPoolSize = 0x40;
  static constexpr uint32_t kData = kArea + 0x1000;
  static constexpr uint32_t kDataSize = 16;
  static constexpr uint32_t kStack = kArea + 0x1400;
  static constexpr uint32_t kStackSize = 16;
  static constexpr uint32_t kStackTop = 8;
  static constexpr uint32_t kLocals = kArea + 0x1800;
  static constexpr uint32_t kLocalsSize = 24;
  static constexpr uint32_t kScope1 = kArea + 0x2000;
  static constexpr uint32_t kScope2 = kArea + 0x2010;
  static constexpr uint32_t kScopeTable1 = kArea + 0x2100;
  static constexpr uint32_t kScopeTable2 = kArea + 0x2110;
  static constexpr uint32_t kScopeCode1 = 0x82100020;
  static constexpr uint32_t kScopeCode2 = 0x82100040;
  static constexpr uint32_t kTypes = kArea + 0x3000;       // 16 bytes per value type
  static constexpr uint32_t kParameters = kArea + 0x4000;  // 0x40 bytes per parameter
  static constexpr uint32_t kInvalidIdAddress = 0x828879A0;
  static constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;

  // Value types by (kind, code): integer, float, string, truth, byte, named (kind 3), id.
  enum TypeIndex : uint32_t { kIntT, kFloatT, kStringT, kBoolT, kByteT, kNamedT, kIdT };

 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    tavo::sound::script::ClearIssuedScriptRefs();
    tavo::sound::script::ClearScriptStringObjects();
    Commit(kArea, 0x10000);
    PlantU64(kInvalidIdAddress, kInvalidId);
    const uint32_t kinds[] = {0, 0, 0, 0, 0, 3, 4};
    for (uint32_t i = 0; i < 7; ++i) {
      PlantU32(Type(i) + 4, kinds[i]);
      PlantU32(Type(i) + 12, i < 5 ? i : 0);
    }
    PlantU32(kScope1, kScopeTable1);
    PlantU32(kScope2, kScopeTable2);
    PlantU32(kScopeTable1, kScopeCode1);
    PlantU32(kScopeTable2, kScopeCode2);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kScopeCode1, [this](uint32_t, uint32_t name) { return Find(scope1_, name); });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kScopeCode2, [this](uint32_t, uint32_t name) { return Find(scope2_, name); });
    namespace fw = tavo::sound::framework;
    RegisterDouble(fw::kNotifyParameterRead, [this](uint32_t p) { Note('r', p); });
    RegisterDouble(fw::kNotifyParameterChanged, [this](uint32_t p) { Note('c', p); });
    auto value_ptr = [this](uint32_t p) {
      Note('r', p);
      return p + 28;
    };
    RegisterDouble(fw::kSoundParameterGetValuePtr, value_ptr);
    RegisterDouble(fw::kSoundParameterGetBoolPtr, value_ptr);
    RegisterDouble(fw::kSoundParameterSetValue, [this](uint32_t p, float v) {
      PlantFloat(p + 28, v);
      Note('c', p);
    });
    RegisterDouble(fw::kSoundParameterSetBool, [this](uint32_t p, uint32_t v) {
      PlantU8(p + 28, static_cast<uint8_t>(v));
      Note('c', p);
    });
    ResetCursor();
  }
  void TearDown() override {
    tavo::sound::script::ClearIssuedScriptRefs();
    tavo::sound::script::ClearScriptStringObjects();
    SoundMemoryTest::TearDown();
  }

  static uint32_t Type(uint32_t index) { return kTypes + 16 * index; }

  // Every area present, the code empty, read position 0.
  void ResetCursor() {
    for (uint32_t i = 0; i < 116; i += 4)
      PlantU32(kCursor + i, 0);
    auto c = cursor();
    c->string_pool = kPool;
    c->string_pool_size = kPoolSize;
    c->data_area = kData;
    c->data_area_size = kDataSize;
    c->stack_base = kStack;
    c->stack_block = kStack;
    c->stack_size = kStackSize;
    c->stack_top = kStackTop;
    c->locals_area = kLocals;
    c->locals_size = kLocalsSize;
    c->first_scope = kScope1;
    c->second_scope = kScope2;
    c->code_buffer = kCode;
  }
  tavo::sound::script::CursorPtr cursor() const { return tavo::sound::script::CursorPtr(kCursor); }

  // Plants the code at kCode; the end position is its length; the read position 0.
  void Load(const ScriptCode& code) {
    const auto bytes = code.Bytes();
    PlantBytes(kCode, bytes);
    cursor()->end_position = static_cast<uint32_t>(bytes.size());
    cursor()->read_position = 0;
  }
  uint32_t Position() const { return cursor()->read_position; }

  // A text in the pool at the offset (with its terminator).
  void PoolText(uint32_t offset, const std::string& text) { PlantString(kPool + offset, text); }

  // A parameter of the value type with the value word at +28 (index 0 .. 63).
  uint32_t Parameter(uint32_t index, uint32_t type, uint32_t value) {
    const uint32_t p = kParameters + 0x40 * index;
    PlantU32(p + 4, Type(type));
    PlantU32(p + 28, value);
    return p;
  }
  // A string object the runs know, holding a copy of the text.
  uint32_t StringObject(uint32_t address, std::string_view text) {
    MakeString(address, text);
    tavo::sound::script::AddScriptStringObject(address);
    return address;
  }

  // The scene the reader and binder tables use: pool "abc"@0 "i"@4 "f"@6 "h"@8 "d"@10 "x"@12
  // "b"@14 "t"@16; data {0x41200000, string object "hello", 1, 2}; stack (top 8) {string object,
  // 5, 0x99, 0}; locals {ref 1 -> data, 0x3F800000, 0, ref 2 -> truth parameter holding 5};
  // scope 1: i (integer 77), f (float 0x40490FDB), b (byte 0x21), t (truth 5); scope 2: h (named
  // kind, 0x82AB0000), d (sound id 7:8), s (string "str").
  void PlantScene() {
    PoolText(0, "abc");
    PoolText(4, "i");
    PoolText(6, "f");
    PoolText(8, "h");
    PoolText(10, "d");
    PoolText(12, "x");
    PoolText(14, "b");
    PoolText(16, "t");
    PoolText(18, "s");
    StringObject(kStringObj, "hello");
    uint32_t at = 0;
    for (uint32_t w : {0x41200000u, kStringObj, 1u, 2u})
      PlantU32(kData + 4 * at++, w);
    at = 0;
    for (uint32_t w : {kStringObj, 5u, 0x99u, 0u})
      PlantU32(kStack + 4 * at++, w);
    truth_ = Parameter(4, kBoolT, 0x05000000);
    at = 0;
    for (uint32_t w : {1u, kData, 0x3F800000u, 0u, 2u, truth_})
      PlantU32(kLocals + 4 * at++, w);
    integer_ = Parameter(0, kIntT, 77);
    float_ = Parameter(1, kFloatT, 0x40490FDB);
    handle_ = Parameter(2, kNamedT, kHandleValue);
    id_ = Parameter(3, kIdT, 7);
    PlantU32(id_ + 32, 8);
    byte_ = Parameter(5, kByteT, 0x21000000);
    string_ = Parameter(6, kStringT, 0);
    MakeString(string_ + 28, "str");
    scope1_ = {{"i", integer_}, {"f", float_}, {"b", byte_}, {"t", truth_}};
    scope2_ = {{"h", handle_}, {"d", id_}, {"s", string_}};
  }
  uint32_t truth_ = 0, integer_ = 0, float_ = 0, handle_ = 0, id_ = 0, byte_ = 0, string_ = 0;

  std::map<std::string, uint32_t> scope1_;
  std::map<std::string, uint32_t> scope2_;
  std::vector<Notice> notices_;
  int lookups_ = 0;

 private:
  uint32_t Find(const std::map<std::string, uint32_t>& scope, uint32_t name) {
    ++lookups_;
    const auto found = scope.find(ReadString(name));
    return found == scope.end() ? 0 : found->second;
  }
  void Note(char what, uint32_t p) { notices_.push_back({what, p, ReadU32(p + 28)}); }
};

}  // namespace sound_script_test
