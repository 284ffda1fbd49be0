// The framework's trace output classes (members_records.h): the destructor bodies of the trace
// output and the trace channels (their tables in class_tables.h), and the banner printed on the
// trace output.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Three lines on the framework's trace output: the text (at most 200 characters of it) with the
// numbers 1, 3, 10 and 55159, then the banner's fixed text twice.
inline constexpr char kFrameworkBannerText[] = "online framework";
void PrintFrameworkBanner(uint32_t text);

// The trace output's destructor body: its table back.
void TraceOutputDestroy(uint32_t object);
// The trace channel's: its table back, then its owned members deleted (slot 0, flag 1) when
// present: the trace line header (+8), the output object (+4), the third member (+12). The
// derived channel's: its own table back, then the channel's.
void TraceChannelDestroy(uint32_t channel);
void TraceChannelDerivedDestroy(uint32_t channel);

}  // namespace tavo::online::core_runtime
