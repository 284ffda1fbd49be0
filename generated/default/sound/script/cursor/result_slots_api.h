// Result slots and their binders: where an instruction's result goes, a plain place or a typed
// parameter. A binder takes the destination argument and answers whether a writable destination
// was found; after a refusal the slot is left so that every writer stores nothing.
#pragma once

#include <cstdint>

#include "sound/script/cursor/cursor_api.h"

namespace tavo::sound::script {

// One handler call's slot (a host value: no guest code holds its address).
// room: the bytes the place holds up to the end of its area (set by the binder); a writer stores
// only a value that fits in it.
struct ResultSlot {
  uint8_t kind = 0;  // 0: place, 1: parameter
  CursorPtr cursor;
  uint32_t parameter = 0;
  uint32_t place = 0;
  uint32_t room = kScriptRoomUnbounded;
};
// The handle handlers' slot: the same fields, the kind after the place (the binder sets it on
// every path).
struct HandleResultSlot {
  uint8_t unused = 0;
  CursorPtr cursor;
  uint32_t parameter = 0;
  uint32_t place = 0;
  uint8_t kind = 0;
  uint32_t room = kScriptRoomUnbounded;
};

inline constexpr uint8_t kResultToPlace = 0;
inline constexpr uint8_t kResultToParameter = 1;

bool BindIntResult(ResultSlot& slot);
bool BindIntResultAndRead(ResultSlot& slot, int32_t& current);
bool BindFloatResult(ResultSlot& slot);
// current: the float's 32-bit pattern.
bool BindFloatResultAndRead(ResultSlot& slot, uint32_t& current);
bool BindBoolResult(ResultSlot& slot);
bool BindStringResult(ResultSlot& slot);
// current: a borrowed text address.
bool BindStringResultAndRead(ResultSlot& slot, uint32_t& current);
bool BindHandleResult(HandleResultSlot& slot);
bool BindShortResult(ResultSlot& slot);
bool BindId64Result(ResultSlot& slot);
bool BindByteResult(ResultSlot& slot);
bool BindByteResultAndRead(ResultSlot& slot, uint8_t& current);

}  // namespace tavo::sound::script
