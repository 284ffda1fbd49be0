// How the built-ins read their arguments: one argument after the other, each evaluated from the
// node the previous evaluation returned, into one value on the handler's stack, and taken in one
// of a fixed set of forms before the next argument is evaluated. And the own-index convention: a
// handler that serves several table indexes reads its index as the call node's payload, the word
// 8 bytes before its first argument node.
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/live_records.h"
#include "script/builtins/text/room.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::engine::transform {
struct Vector3;  // transform_records.h
}  // namespace tavo::engine::transform

namespace tavo::script::builtins {

// The call node's payload: the handler's own table index.
inline uint32_t OwnIndex(uint32_t first_argument) {
  return vdk::guest::At<vdk::be_u32>(first_argument - 8);
}

// The forms of an evaluated value (words as the evaluation left them).
// Integer: a float (type 8) truncated toward zero with saturation (a NaN gives INT32_MIN), any
// other type word 0 as a signed integer.
int32_t IntegerForm(const interpreter::ScriptValue& value);
// Float: a float as it is, any other type word 0 as a signed integer rounded to single precision.
inline float FloatForm(const interpreter::ScriptValue& value) {
  if (value.type == interpreter::kFloatValue) return std::bit_cast<float>(uint32_t{value.word[0]});
  return static_cast<float>(static_cast<int32_t>(uint32_t{value.word[0]}));
}

// The arguments of one built-in call. Lives on the handler's host stack: its value is a local of
// the guest stack, released when the reader goes out of scope (locals the handler declares after
// it are released first).
// A record address a script supplied: 0 stays 0; an address where no live record of the kind
// holding size bytes starts is reported (script error 76) and answered as 0.
uint32_t CheckedRecord(engine::objects::LiveKind kind, uint32_t address, uint32_t size);
// The same for a game object (44 bytes) and for an object node (a live handle, 128 bytes).
uint32_t CheckedObject(uint32_t address);
uint32_t CheckedNode(uint32_t address);
// A record of the game's data that no maker lists as live (a sound event record of the level
// or sound data): 0 stays 0; an address whose size bytes are not all committed, reach into the
// console image's constants and code or the built-in tables, or overlap a live record of any
// kind (an object, a handle, a text, a list ...) is reported (76) and answered as 0.
uint32_t CheckedDataRecord(uint32_t address, uint32_t size);

class ArgumentReader {
 public:
  ArgumentReader(uint32_t owner, uint32_t first_argument);
  ArgumentReader(const ArgumentReader&) = delete;
  ArgumentReader& operator=(const ArgumentReader&) = delete;

  uint32_t owner() const { return owner_; }
  uint32_t first_argument() const { return first_argument_; }
  uint32_t own_index() const { return OwnIndex(first_argument_); }
  // The node after the last argument evaluated (the first argument node before any).
  uint32_t next() const { return next_; }
  // The node that ends the call's argument list, for a handler that stops early.
  uint32_t SkipRest() const;

  // The value of the last argument evaluated, and its guest address.
  const interpreter::ScriptValue& value() const { return *value_; }
  uint32_t value_address() const { return value_.address(); }

  // Evaluates the next argument and leaves it in value() (the "any" form).
  void Any();
  int32_t Integer();
  uint8_t Byte() { return static_cast<uint8_t>(Integer()); }
  // The low 8 or 16 bits of word 0 whatever the type (no float conversion).
  uint8_t RawByte() { return static_cast<uint8_t>(RawWord()); }
  uint16_t Half() { return static_cast<uint16_t>(RawWord()); }
  float Float();
  // The float form truncated toward zero with saturation (a NaN gives INT32_MIN). Unlike
  // Integer(), an integer passes through single precision first (above 2^24 it rounds).
  int32_t TruncatedFloat();
  // The float form truncated toward zero to 64 bits with saturation.
  int64_t TruncatedFloat64();
  // Word 0 unchanged, whatever the type.
  uint32_t RawWord();
  // Word 0 read as an IEEE single, whatever the type.
  float RawFloat();
  // Words 0 to 2 copied unchanged (no type test) into the caller's 12-byte local; returns its
  // guest address.
  uint32_t Vector(vdk::GuestPtr<engine::transform::Vector3> into);
  // A text the handler reads: the value's text address, 0 when the value is no text; a text
  // whose bytes up to its zero are not all committed (text/room.h, ReadableText) is reported
  // (76) and read as 0.
  uint32_t Text();
  // The text form of the value last evaluated (for an argument read in two forms).
  uint32_t TextOfValue() const;
  // A text the handler writes over (text/room.h): a text value (type 9) must be a script text the
  // game made, a text id (type 36) names its localized text. Any other text is reported (76) and
  // read as empty, as is no text (silently).
  TextToWrite TextToWriteArgument();
  // The same for the value last evaluated.
  TextToWrite TextToWriteOfValue() const;
  // Word 0 as a text id whatever the type: its localized text, to be written over.
  TextToWrite LocalizedTextToWriteArgument();
  // Word 0: the game object a value of type 11 names (no type test). A word that is no live game
  // object (engine/objects/live_records.h) is reported as script error 76 and read as 0.
  uint32_t Object();
  // Word 0 as a script list (interpreter_list_records.h): 0 stays 0; a word whose header and
  // item array lie in no record the game made (interpreter::IsLiveScriptList) is reported (76)
  // and read as 0.
  uint32_t List();
  // Word 0 as the address of a record of the kind (a pose, a binding ...) holding at least size
  // bytes: 0 stays 0; a word where no such record lives is reported (76) and read as 0.
  uint32_t Record(engine::objects::LiveKind kind, uint32_t size);
  // Word 0 as a data record of size bytes (CheckedDataRecord).
  uint32_t DataRecord(uint32_t size);

 private:
  uint32_t owner_;
  uint32_t first_argument_;
  uint32_t next_;
  vdk::guest::StackLocal<interpreter::ScriptValue> value_;
};

}  // namespace tavo::script::builtins
