// SoundString: appending a text to the string's own.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"

namespace tavo::sound::framework {

SoundStringPtr SoundStringAppend(SoundStringPtr string, uint32_t text) {
  vdk::guest::Enter<"SoundStringAppend">();
  const uint32_t added = vdk::crt::Strlen(text);
  if (added == 0) return string;
  const uint32_t old = string->text;
  const uint32_t kept = old == 0 ? 0 : vdk::crt::Strlen(old);
  // kept + added + 1 must not wrap: such a text cannot be held, as when no block can be had.
  const uint32_t size = kept + added + 1;
  const uint32_t block = size <= kept ? 0 : kSoundAlloc(size);
  if (block == 0) ReportSoundAllocFailure("SoundStringAppend", size);
  if (block != 0) {
    if (kept != 0) kSoundMemCopy(block, old, kept);
    kSoundMemCopy(block + kept, text, added + 1);
  }
  if (old != 0 && old != SoundEmptyBuffer()) kSoundFree(old);
  string->text = block != 0 ? block : SoundEmptyBuffer();
  return string;
}

}  // namespace tavo::sound::framework
