// The event-track start built-ins: the level and track named by texts (with "*" for the current
// level name and "$" for a level number), or a random entry of the engine's list, moving the game
// to that level first when needed; and the engine's switch and percentage.
#include <string>

#include <vdk/guest/strings.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/text/room.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

namespace {
inline constexpr Entry<0x8223F5A8, BuiltinProcedure> kStartEventTrack;
inline constexpr Entry<0x8223F4F0, BuiltinProcedure> kStartRandomEventTrack;
inline constexpr Entry<0x8223FDB0, BuiltinProcedure> kSetEngineSwitchBuiltin;
inline constexpr Entry<0x8223FE10, BuiltinProcedure> kSetEnginePercentageBuiltin;

// Print formats of the image: name and number, name and a text, name, number and track, name
// and track (the number format is text/room.h's).
inline constexpr uint32_t kNameNumberFormat = 0x82014F30;
inline constexpr uint32_t kNameTextFormat = 0x82014F28;
inline constexpr uint32_t kNameNumberTrackFormat = 0x82014F08;
inline constexpr uint32_t kNameTrackFormat = 0x82014F1C;

// The work buffers names are built in; longer names are cut to fit.
inline constexpr uint32_t kNameBuffer = 48;
using NameBuffer = vdk::be_u8[kNameBuffer];

uint8_t CharAt(uint32_t text, uint32_t i) {
  return At<vdk::be_u8>(text + i);
}

// The offset of the first "$" within the name's bound, or -1.
int32_t FindDollar(uint32_t text) {
  for (uint32_t i = 0; i < kNameBuffer && CharAt(text, i) != 0; ++i) {
    if (CharAt(text, i) == '$') return static_cast<int32_t>(i);
  }
  return -1;
}

void CopyName(uint32_t buffer, uint32_t text) {
  vdk::guest::WriteString(buffer, vdk::guest::ReadString(text, kNameBuffer - 1), kNameBuffer);
}

void Print(uint32_t buffer, uint32_t format, std::initializer_list<vdk::crt::VarArg> args) {
  vdk::crt::Snprintf(buffer, kNameBuffer - 1, format, args);
  At<vdk::be_u8>(buffer + kNameBuffer - 1) = 0;
}

// The level number a "$" introduces: the current one for "$*", else the decimal after it.
int32_t LevelNumberAfter(uint32_t dollar, int32_t current) {
  return CharAt(dollar, 1) == '*' ? current : vdk::crt::Atoi(dollar + 1);
}
}  // namespace

uint32_t StartEventTrack(uint32_t owner, uint32_t first) {
  Enter(kStartEventTrack);
  ArgumentReader args(owner, first);
  const StackLocal<vdk::be_u8> empty;  // stands for a missing text
  auto text_or_empty = [&](uint32_t text) { return text != 0 ? text : empty.address(); };
  const int32_t c = engine::game::kGetCurrentEntryNumber();
  const uint32_t cur = engine::game::kGetCurrentLevelName();

  // The level: name A and number N.
  const uint32_t t1 = text_or_empty(args.Text());
  const StackLocal<NameBuffer> level_copy;
  uint32_t a = cur;
  int32_t n = 0;
  if (CharAt(t1, 0) == '*') {
    const int32_t dollar = FindDollar(t1);
    n = dollar < 0 ? c : LevelNumberAfter(t1 + static_cast<uint32_t>(dollar), c);
  } else {
    CopyName(level_copy.address(), t1);
    a = level_copy.address();
    const int32_t dollar = FindDollar(a);
    if (dollar >= 0) {
      const uint32_t at = a + static_cast<uint32_t>(dollar);
      n = LevelNumberAfter(at, c);
      At<vdk::be_u8>(at) = 0;
    }
  }

  const uint32_t t2 = text_or_empty(args.Text());
  const uint32_t word = args.RawWord();
  const uint32_t t4 = text_or_empty(args.Text());

  // The return level: name B.
  const StackLocal<NameBuffer> return_name;
  uint32_t b = return_name.address();
  if (CharAt(t4, 0) == '*') {
    const int32_t dollar = FindDollar(t4);
    if (dollar < 0 || CharAt(t4 + static_cast<uint32_t>(dollar), 1) == '*') {
      if (c == 0) {
        b = cur;
      } else {
        Print(b, kNameNumberFormat, {cur, c});
      }
    } else {
      Print(b, kNameTextFormat, {cur, t4 + static_cast<uint32_t>(dollar)});
    }
  } else {
    CopyName(b, t4);
    const int32_t dollar = FindDollar(b);
    if (dollar >= 0 && CharAt(b + static_cast<uint32_t>(dollar), 1) == '*') {
      const uint32_t at = b + static_cast<uint32_t>(dollar);
      if (c == 0) {
        At<vdk::be_u8>(at) = 0;
      } else {
        vdk::crt::Snprintf(at + 1, kNameBuffer - 2 - static_cast<uint32_t>(dollar), kNumberFormat,
                           {c});
        At<vdk::be_u8>(b + kNameBuffer - 1) = 0;
      }
    }
  }

  // The level change, when the level differs from the current one.
  if (vdk::crt::Stricmp(a, cur) != 0 || n != c) {
    const StackLocal<NameBuffer> level;
    uint32_t target = a;
    if (n != 0) {
      Print(level.address(), kNameNumberFormat, {a, n});
      target = level.address();
    }
    engine::game::kGoToNextLevel(target, 1);
  }

  const StackLocal<NameBuffer> path;
  if (n != 0) {
    Print(path.address(), kNameNumberTrackFormat, {a, n, t2});
  } else {
    Print(path.address(), kNameTrackFormat, {a, t2});
  }
  motion::animation::kAllocateWorkBuffer();
  motion::animation::kComposeTrackPath(path.address());
  motion::animation::kSetEventTrackSkippable(word);
  motion::animation::kSetEventTrackNextLevel(b);
  motion::animation::kStartEventTrack(2);
  return args.next();
}
VDK_GUEST_FUNCTION(kStartEventTrack, StartEventTrack);

uint32_t StartRandomEventTrack(uint32_t owner, uint32_t first) {
  Enter(kStartRandomEventTrack);
  ArgumentReader args(owner, first);
  motion::animation::kSetEventTrackSkippable(args.RawWord());
  const StackLocal<vdk::be_u8> empty;
  const uint32_t text = args.Text();
  uint32_t name = text != 0 ? text : empty.address();
  if (CharAt(name, 0) == '*') name = engine::game::kGetCurrentLevelName();
  motion::animation::kSetEventTrackNextLevel(name);
  const StackLocal<vdk::be_u32[2]> picked;
  const uint32_t level_cell = picked.address();
  const uint32_t return_cell = picked.address() + 4;
  engine::game::kPickRandomLevelPair(level_cell, return_cell);
  const uint32_t level = At<vdk::be_u32>(level_cell);
  if (level != 0) {
    engine::game::kGoToNextLevel(level, 1);
    motion::animation::kSetEventTrackName(At<vdk::be_u32>(return_cell));
    motion::animation::kStartEventTrack(2);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kStartRandomEventTrack, StartRandomEventTrack);

uint32_t SetEngineSwitchBuiltin(uint32_t /*owner*/, uint32_t first) {
  Enter(kSetEngineSwitchBuiltin);
  switch (OwnIndex(first)) {
    case 566:
      engine::game::kStartLetterbox(1);
      break;
    case 567:
      engine::game::kStartLetterbox(0);
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kSetEngineSwitchBuiltin, SetEngineSwitchBuiltin);

uint32_t SetEnginePercentageBuiltin(uint32_t owner, uint32_t first) {
  Enter(kSetEnginePercentageBuiltin);
  ArgumentReader args(owner, first);
  const uint32_t value = args.RawWord();
  if (args.own_index() == 568) {
    engine::game::kSetLetterboxFloor(value);
  } else {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetEnginePercentageBuiltin, SetEnginePercentageBuiltin);

}  // namespace tavo::script::builtins
