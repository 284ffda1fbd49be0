// The codecs' error module and reports, and the C-runtime files they open.
#include <vdkruntime/files/stdio.h>

#include "script/codecs/codecs_api.h"
#include "script/codecs/codecs_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::script::codecs {

namespace {

// The three words every report passes and the facility does not use.
constexpr uint32_t kUnusedA = 0xFFFFFFFF;
constexpr uint32_t kUnusedB = 255;
constexpr uint32_t kUnusedC = 255;

}  // namespace

uint8_t CodecModule() {
  return static_cast<uint8_t>(~kCodecModuleComplement->get());
}

void RegisterCodecModule() {
  vdk::guest::Enter<"RegisterCodecModule">();
  if (CodecModule() != errors::kUnregisteredModule) return;
  *kCodecModuleComplement = static_cast<uint8_t>(~errors::kInitErrorRecords());
}

void RaiseCodecError(CodecError code) {
  errors::kClearError(0);
  errors::kRaiseError(kCodecFatalBelow, CodecModule(), 0, code, kUnusedA, kUnusedB, kUnusedC, 0);
}

uint32_t OpenFile(uint32_t path, FileMode mode) {
  const StackText text(mode == FileMode::kRead ? "rb" : "wb");
  return vdk::files::Fopen(path, text.address());
}

}  // namespace tavo::script::codecs
