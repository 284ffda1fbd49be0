// Error reports of the object layer: every one goes through RaiseError with the threshold 48
// (codes below it are fatal: the error hook, then the debug trap; the operation goes on), the
// module number byte of the object layer and context 0.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/errors/errors_api.h"

namespace tavo::engine::objects {

inline constexpr vdk::GuestPtr<vdk::be_u8> kObjectErrorModule{0x82836E18};
inline constexpr uint16_t kObjectFatalBelow = 48;

// The codes raised by the object layer.
enum ObjectError : uint16_t {
  kErrorNodeWithoutOwner = 10,
  kErrorBadResetMode = 11,
  kErrorMissingCoreComponents = 12,
  kErrorSlotInUse = 13,
  kErrorNullObject = 14,
  kErrorEmptySlot = 15,
  kErrorNoSceneNode = 16,
  kErrorElementTablesExhausted = 28,
  kErrorAlreadyListed = 53,
  kErrorTemplateNotRegistered = 54,
  kErrorNeverSetUp = 71,
  kErrorDespawnOfFreedObject = 72,
  kErrorNoFlaggedRecord = 73,
};

// Raises code with the report values the object layer passes: -1, then b and c (255, 255 for
// most codes, 0, 0 for a few), then extra.
inline void RaiseObjectError(ObjectError code, uint32_t b = 255, uint32_t c = 255,
                             uint32_t extra = 0) {
  script::errors::kRaiseError(kObjectFatalBelow, *kObjectErrorModule, 0, code, 0xFFFFFFFFu, b, c,
                              extra);
}

// A report that is only printed: raised, then withdrawn at once.
inline void ReportObjectError(ObjectError code, uint32_t b = 255, uint32_t c = 255) {
  RaiseObjectError(code, b, c);
  script::errors::kClearError(0);
}

}  // namespace tavo::engine::objects
