// The trace output's and the trace channels' destructor bodies; the framework banner.
#include "online/core_runtime/members/trace_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/members/class_tables.h"
#include "online/core_runtime/members/members_records.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/objects/objects_records.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

void PrintFrameworkBanner(uint32_t text) {
  vdk::guest::Enter<"PrintFrameworkBanner">();
  std::string name;
  // A null text skips the loop and gives an empty name. The 200-character cap also bounds the
  // reading of a text that has no terminator.
  for (uint32_t i = 0; text != 0 && i < 200; ++i) {
    const char c = At<char>(text + i);
    if (c == '\0') break;
    name.push_back(c);
  }
  const std::string lines[3] = {name + " 1.3.10.55159", kFrameworkBannerText, kFrameworkBannerText};
  // The trace call takes a guest address, so each host string is copied into one guest stack
  // buffer, which the three lines reuse in turn.
  vdk::guest::StackLocal<std::array<char, foundation::kTraceBufferSize>> buffer;
  for (const std::string& line : lines) {
    // One byte is held back for the terminator, so a line longer than the buffer is cut instead of
    // running past its end.
    const size_t length = std::min(line.size(), buffer->size() - 1);
    std::memcpy(buffer->data(), line.data(), length);
    (*buffer)[length] = '\0';
    foundation::FrameworkTraceText(buffer.address());
  }
}

void TraceOutputDestroy(uint32_t object) {
  RuntimeSmallClassReset(object, RuntimeSmallClass::kTraceOutput);
}

void TraceChannelDestroy(uint32_t channel) {
  vdk::guest::Enter<"TraceChannelDestroy">();
  RuntimeSmallClassReset(channel, RuntimeSmallClass::kTraceChannel);
  const TraceChannelRecord& record = At<TraceChannelRecord>(channel);
  for (const uint32_t member :
       {static_cast<uint32_t>(record.header), static_cast<uint32_t>(record.output),
        static_cast<uint32_t>(record.third)}) {
    if (member != 0) {
      // Each member is deleted through its own table, so a member of a derived class runs its own
      // destructor and frees its own storage. The channel's words keep the old addresses, so this
      // body may run only once for a channel.
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot,
                                                           member, foundation::kDeleteStorage);
    }
  }
}

void TraceChannelDerivedDestroy(uint32_t channel) {
  vdk::guest::Enter<"TraceChannelDerivedDestroy">();
  // The tables go back in order from derived to base: the channel's body sets its own table next,
  // and that is the one the object ends with.
  RuntimeSmallClassReset(channel, RuntimeSmallClass::kTraceChannelDerived);
  TraceChannelDestroy(channel);
}

}  // namespace tavo::online::core_runtime
