// Typed argument readers: one set of steps for every value type (inline constant, place, named
// parameter, value reference), each reader giving its own representation and default.
#include <bit>
#include <type_traits>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/cursor/cursor_internal.h"
#include "sound/values/handle_kinds_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::script {
namespace {

using vdk::guest::At;
// Marks a value type without an inline form. ReadTakenArg tests for it first, so an argument with
// code 0 is not mistaken for an inline constant.
constexpr uint32_t kNoInline = 0;
// A 4-byte code followed by a 4-byte operand.
constexpr uint32_t kPlainAdvance = 8;

uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}

// Per value type: the inline code and its advance, the width of a place, how a place and an
// accepted parameter are read, and which parameters are accepted (named, and through a
// kind-2 reference).
struct IntKind {
  using Value = int32_t;
  static constexpr uint32_t kInline = 1, kAdvance = 8, kWidth = 4;
  static Value Default() { return 0; }
  static Value Inline(CursorPtr, const ScriptArgHeader& arg) {
    return static_cast<int32_t>(arg.operand);
  }
  static Value FromPlace(uint32_t place) { return static_cast<int32_t>(Word(place)); }
  // The flag for a parameter reached through a reference makes a difference only in HandleKind;
  // the other kinds leave it unnamed.
  static bool Accepts(uint32_t p, bool) { return ParameterOfType(p, 0, values::kValueCodeInt); }
  static Value FromParameter(uint32_t p) { return FromPlace(values::IntParameterGetValuePtr(p)); }
};

struct FloatKind {
  using Value = uint32_t;  // the 32-bit pattern
  static constexpr uint32_t kInline = 2, kAdvance = 8, kWidth = 4;
  static Value Default() { return 0; }
  static Value Inline(CursorPtr, const ScriptArgHeader& arg) { return arg.operand; }
  static Value FromPlace(uint32_t place) { return Word(place); }
  static bool Accepts(uint32_t p, bool) { return ParameterOfType(p, 0, values::kValueCodeFloat); }
  static Value FromParameter(uint32_t p) { return Word(framework::kSoundParameterGetValuePtr(p)); }
};

struct StringKind {
  using Value = uint32_t;  // a text address
  static constexpr uint32_t kInline = 6, kAdvance = 8, kWidth = 4;
  static Value Default() { return kScriptEmptyText; }
  static Value Inline(CursorPtr cursor, const ScriptArgHeader& arg) {
    const uint32_t text = ScriptPoolText(cursor, arg.operand);
    // A pool lookup that gives 0 becomes the empty text, so callers can read the address without
    // testing it.
    return text != 0 ? text : kScriptEmptyText;
  }
  static Value FromPlace(uint32_t place) { return StringPlaceText(place); }
  static bool Accepts(uint32_t p, bool) { return ParameterOfType(p, 0, values::kValueCodeString); }
  static Value FromParameter(uint32_t p) {
    return StringValueText(framework::SoundParameterGetValuePtrCopy(p));
  }
};

struct HandleKind {
  using Value = uint32_t;
  static constexpr uint32_t kInline = kNoInline, kAdvance = 8, kWidth = 4;
  static Value Default() { return 0; }
  // Never reached, as kInline is kNoInline; it exists because ReadTakenArg names Inline for every
  // kind.
  static Value Inline(CursorPtr, const ScriptArgHeader&) { return 0; }
  static Value FromPlace(uint32_t place) { return Word(place); }
  // Named parameters must be of a named kind; a reference's parameter is taken as it is.
  static bool Accepts(uint32_t p, bool by_reference) {
    return by_reference || ParameterOfType(p, values::kValueKindNamed, 0);
  }
  static Value FromParameter(uint32_t p) { return values::HandleParameterGetValue(p); }
};

struct ByteKind {
  using Value = uint8_t;
  static constexpr uint32_t kInline = 3, kAdvance = 5, kWidth = 1;
  static Value Default() { return kScriptByteDefault; }
  static Value Inline(CursorPtr, const ScriptArgHeader& arg) {
    // The byte is stored first, so it is the top byte of the big-endian operand: 0x41000000 gives
    // 0x41. The advance of 5 covers the code and this byte, and taking the next argument rounds
    // the position up to a multiple of 4.
    return static_cast<uint8_t>(arg.operand >> 24);
  }
  static Value FromPlace(uint32_t place) { return At<vdk::be_u8>(place); }
  static bool Accepts(uint32_t p, bool) { return ParameterOfType(p, 0, values::kValueCodeByte); }
  static Value FromParameter(uint32_t p) { return FromPlace(values::ByteParameterGetValuePtr(p)); }
};

struct BoolKind {
  using Value = uint8_t;
  static constexpr uint32_t kInline = 4, kAdvance = 5, kWidth = 4;
  static Value Default() { return 0; }
  // The whole operand word is tested although the advance is 5. From position 16 that leads to 21,
  // which the next take raises to 24, just past the word.
  static Value Inline(CursorPtr, const ScriptArgHeader& arg) { return arg.operand != 0 ? 1 : 0; }
  static Value FromPlace(uint32_t place) { return Word(place) != 0 ? 1 : 0; }
  static bool Accepts(uint32_t p, bool) { return ParameterOfType(p, 0, values::kValueCodeBool); }
  // The truth parameter's byte as it is.
  static Value FromParameter(uint32_t p) {
    return At<vdk::be_u8>(framework::kSoundParameterGetBytePtr(p));
  }
};

struct ShortKind {
  using Value = uint16_t;
  static constexpr uint32_t kInline = 5, kAdvance = 6, kWidth = 2;
  static Value Default() { return 0; }
  static Value Inline(CursorPtr, const ScriptArgHeader& arg) {
    // The value is the upper half of the operand: 0x12340000 gives 0x1234. The code and two bytes
    // make the advance of 6.
    return static_cast<uint16_t>(arg.operand >> 16);
  }
  static Value FromPlace(uint32_t place) { return At<vdk::be_u16>(place); }
  static bool Accepts(uint32_t, bool) { return false; }  // no parameter has this type
  static Value FromParameter(uint32_t) { return 0; }
};

struct Id64Kind {
  using Value = uint64_t;
  static constexpr uint32_t kInline = 19, kAdvance = 12, kWidth = 8;
  // Read from the invalid id's own guest record, so the default always agrees with what is stored
  // there.
  static Value Default() { return FromPlace(framework::kSoundInvalidId.address()); }
  static Value Inline(CursorPtr cursor, const ScriptArgHeader& arg) {
    // The second word is found from arg.start, because the read position has already moved past
    // the argument. Operand 1 followed by word 2 gives 0x0000000100000002.
    return (uint64_t{arg.operand} << 32) | ScriptCodeWord(cursor, arg.start + 8);
  }
  // Reads 8 bytes, which is why kWidth is 8: the place lookups must accept both words, not just
  // the first.
  static Value FromPlace(uint32_t place) { return (uint64_t{Word(place)} << 32) | Word(place + 4); }
  static bool Accepts(uint32_t p, bool) { return ParameterOfType(p, values::kValueKindSoundId, 0); }
  // No read notification for sound ids.
  static Value FromParameter(uint32_t p) {
    return FromPlace(values::SoundIdParameterGetValuePtr(p));
  }
};

template <class Kind>
typename Kind::Value FromParameterOrDefault(uint32_t parameter, bool by_reference) {
  // The test for 0 comes first, so a name that was not found never reaches Accepts. A parameter of
  // another type gives the default; no conversion is tried.
  if (parameter == 0 || !Kind::Accepts(parameter, by_reference)) return Kind::Default();
  return Kind::FromParameter(parameter);
}

template <class Kind>
typename Kind::Value FromPlaceOrDefault(uint32_t place) {
  // The place lookups answer 0 for a place outside its area, which turns into the kind's default
  // here.
  return place != 0 ? Kind::FromPlace(place) : Kind::Default();
}

// The argument already taken (the read position at it, raised to a multiple of 4).
template <class Kind>
typename Kind::Value ReadTakenArg(CursorPtr cursor, const ScriptArgHeader& arg) {
  // Only the reader's own inline code matches. An integer reader that meets an inline float (code
  // 2) falls through to the switch and gives 0.
  if (Kind::kInline != kNoInline && arg.code == Kind::kInline) {
    // The position moves before the value is worked out, here and below, so every return leaves
    // the cursor past the argument, defaults included.
    AdvanceScriptArg(cursor, arg, Kind::kAdvance);
    return Kind::Inline(cursor, arg);
  }
  AdvanceScriptArg(cursor, arg, kPlainAdvance);
  switch (static_cast<SoundArgType>(arg.code)) {
    case SoundArgType::kDataVar:
    case SoundArgType::kDataConst:
      // The width goes along so that the whole value has to lie inside the area: 8 bytes for a
      // sound id, 1 for a byte.
      return FromPlaceOrDefault<Kind>(ScriptDataPlace(cursor, arg.operand, Kind::kWidth));
    case SoundArgType::kStackVar:
    case SoundArgType::kStackConst:
      return FromPlaceOrDefault<Kind>(ScriptStackPlace(cursor, arg.operand, Kind::kWidth));
    case SoundArgType::kLocalValue:
      return FromPlaceOrDefault<Kind>(ScriptLocalsPlace(cursor, arg.operand, Kind::kWidth));
    case SoundArgType::kNamed1:
    case SoundArgType::kNamed1Const:
    case SoundArgType::kNamed2:
    case SoundArgType::kNamed2Const: {
      // ShortKind accepts no parameter, so the answer would be the default anyway and the lookup
      // is spared.
      if constexpr (std::is_same_v<Kind, ShortKind>) return Kind::Default();  // no lookup
      // Relies on the order of the codes: both kNamed1 codes must stay below kNamed2, and
      // kNamed2Const must not.
      const bool second = arg.code >= static_cast<uint32_t>(SoundArgType::kNamed2);
      return FromParameterOrDefault<Kind>(LookUpScriptName(cursor, second, arg.operand), false);
    }
    case SoundArgType::kLocalRef:
    case SoundArgType::kLocalRefConst: {
      const ScriptRef ref = ReadScriptRef(cursor, arg.operand);
      // The reference's place must hold the whole value the reader takes.
      if (ref.kind == kScriptRefPlace) {
        // With 4 bytes of room an integer is read, but a sound id needs 8 and gives the invalid
        // id.
        return FromPlaceOrDefault<Kind>(Kind::kWidth <= ref.room ? ref.pointer : 0);
      }
      // Passing true lets HandleKind take the parameter without checking its kind.
      if (ref.kind == kScriptRefParameter) return FromParameterOrDefault<Kind>(ref.pointer, true);
      return Kind::Default();
    }
    default:
      return Kind::Default();
  }
}

template <class Kind>
typename Kind::Value ReadArg(CursorPtr cursor) {
  // TakeScriptArg is called once per argument; the Taken readers below skip it because their
  // caller has already done so.
  return ReadTakenArg<Kind>(cursor, TakeScriptArg(cursor));
}

}  // namespace

// ReadArgInt comes here for what it does not handle inline. The shared steps still cover inline
// constants and data places, so any taken argument will do.
int32_t ReadTakenArgInt(CursorPtr cursor, const ScriptArgHeader& arg) {
  return ReadTakenArg<IntKind>(cursor, arg);
}

uint8_t ReadTakenArgBool(CursorPtr cursor, const ScriptArgHeader& arg) {
  return ReadTakenArg<BoolKind>(cursor, arg);
}

uint32_t ReadArgFloatBits(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgFloat">();
  return ReadArg<FloatKind>(cursor);
}

float ReadArgFloat(CursorPtr cursor) {
  // Reinterprets the pattern without converting it: 0x3F800000 becomes 1.0.
  return std::bit_cast<float>(ReadArgFloatBits(cursor));
}

uint32_t ReadArgString(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgString">();
  return ReadArg<StringKind>(cursor);
}

uint32_t ReadArgHandle(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgHandle">();
  return ReadArg<HandleKind>(cursor);
}

uint8_t ReadArgByte(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgByte">();
  return ReadArg<ByteKind>(cursor);
}

uint16_t ReadArgShort(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgShort">();
  return ReadArg<ShortKind>(cursor);
}

uint64_t ReadArgId64(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgId64">();
  return ReadArg<Id64Kind>(cursor);
}

uint32_t ReadArgPlace(CursorPtr cursor, uint32_t& offset) {
  vdk::guest::Enter<"ReadArgPlace">();
  // Only the two variable codes are matched below. The constant forms kDataConst and kStackConst
  // end at the final return, since the caller may write to the place.
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  AdvanceScriptArg(cursor, arg, kPlainAdvance);
  // The place must hold a whole word: the handlers keep string object addresses there.
  if (arg.code == static_cast<uint32_t>(SoundArgType::kDataVar) &&
      ScriptDataPlace(cursor, arg.operand, 4) != 0) {
    // The lookup above serves only as the range check; the caller gets the area's base and the
    // operand separately.
    offset = arg.operand;
    return cursor->data_area;
  }
  if (arg.code == static_cast<uint32_t>(SoundArgType::kStackVar) &&
      ScriptStackPlace(cursor, arg.operand, 4) != 0) {
    // The operand is a distance down from the stack top: with stack_top 0x40 and operand 8 the
    // offset is 0x38 from stack_base.
    offset = cursor->stack_top - arg.operand;
    return cursor->stack_base;
  }
  // Base 0 is the only sign of failure, so callers must test it before using offset, which has not
  // been set.
  return 0;
}

uint32_t ReadArgWordRef(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgWordRef">();
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  AdvanceScriptArg(cursor, arg, kPlainAdvance);
  // Stays 0 for inline constants, names and references, none of which this reader follows.
  uint32_t place = 0;
  switch (static_cast<SoundArgType>(arg.code)) {
    case SoundArgType::kDataVar:
    case SoundArgType::kDataConst:
      place = ScriptDataPlace(cursor, arg.operand, 4);
      break;
    case SoundArgType::kStackVar:
    case SoundArgType::kStackConst:
      place = ScriptStackPlace(cursor, arg.operand, 4);
      break;
    case SoundArgType::kLocalValue:
      place = ScriptLocalsPlace(cursor, arg.operand, 4);
      break;
    default:
      break;
  }
  // A stored word of 0 and an unusable place give the same answer, so the caller cannot tell them
  // apart.
  return place != 0 ? Word(place) : 0;
}

}  // namespace tavo::sound::script
