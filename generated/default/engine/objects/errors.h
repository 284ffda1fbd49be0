// Error reports of the object layer through RaiseError, with the layer's threshold and module
// byte (objects_records.h) and context 0: codes below the threshold are fatal (the error hook,
// then the debug trap) and the operation goes on after them.
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::objects {

// The codes besides the component checks' 13, 14 and 15 (objects_records.h).
using ObjectError = uint16_t;
inline constexpr ObjectError kErrorNodeWithoutOwner = 10;
inline constexpr ObjectError kErrorBadResetMode = 11;
inline constexpr ObjectError kErrorMissingCoreComponents = 12;
inline constexpr ObjectError kErrorSlotInUse = kErrorSlotFilled;
inline constexpr ObjectError kErrorNoSceneNode = 16;
inline constexpr ObjectError kErrorElementTablesExhausted = 28;
inline constexpr ObjectError kErrorAlreadyListed = 53;
inline constexpr ObjectError kErrorChannelListBroken = 64;
inline constexpr ObjectError kErrorTemplateNotRegistered = 54;
inline constexpr ObjectError kErrorEndOfUnsetObject = 56;
inline constexpr ObjectError kErrorNotAnObjectHandle = 57;
inline constexpr ObjectError kErrorNeverSetUp = 71;
inline constexpr ObjectError kErrorDespawnOfFreedObject = 72;
inline constexpr ObjectError kErrorNoFlaggedRecord = 73;

// Raises code with the report values -1, b, c (255, 255 for most codes, 0, 0 for a few) and extra.
inline void RaiseObjectError(ObjectError code, uint32_t b = 255, uint32_t c = 255,
                             uint32_t extra = 0) {
  script::errors::kRaiseError(kObjectErrorFatalBelow, *kObjectErrorModule, 0, code, 0xFFFFFFFFu, b,
                              c, extra);
}

// The checks' form: the error record of context 0 cleared first, then the code raised.
inline void ClearAndRaiseObjectError(ObjectError code) {
  script::errors::kClearError(0);
  RaiseObjectError(code);
}

// A report that is only printed: raised, then withdrawn at once.
inline void PrintObjectError(ObjectError code, uint32_t b = 255, uint32_t c = 255) {
  RaiseObjectError(code, b, c);
  script::errors::kClearError(0);
}

}  // namespace tavo::engine::objects
