// The markup's reading rules the measurement and the line drawing share: a text's length, where
// an argument ends, and how an argument reads as a number.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text/text_markup_internal.h"

namespace tavo::frontend::ui {

namespace {

// Guest memory is committed in whole pages of at least this size.
constexpr uint32_t kCommitRun = 0x1000;

}  // namespace

// Texts come from game data and scripts: one without its terminating zero ends where committed
// memory does. The text is looked at one committed run at a time.
uint32_t MarkupTextLength(uint32_t text) {
  uint32_t length = 0;
  for (;;) {
    const uint32_t at = text + length;
    const uint32_t run = kCommitRun - (at & (kCommitRun - 1));
    if (!vdk::guest::HoldsBytes(at, run)) return length;
    const uint8_t* host = vdk::guest::HostOf(at);
    const void* zero = std::memchr(host, 0, run);
    if (zero != nullptr) {
      return length + static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - host);
    }
    length += run;
  }
}

uint32_t FindMarkupArgumentEnd(uint32_t argument) {
  vdk::guest::Enter<"FindMarkupArgumentEnd">();
  MarkupText text(argument);
  return argument + text.ArgumentEnd(0);
}

int32_t ParseMarkupNumber(uint32_t argument, uint32_t end) {
  vdk::guest::Enter<"ParseMarkupNumber">();
  if (end <= argument) return 0;
  const MarkupText text(argument);
  return text.Number(0, end - argument);
}

}  // namespace tavo::frontend::ui
