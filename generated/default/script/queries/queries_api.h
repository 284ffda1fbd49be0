// The entries of the second built-in family that other subsystems call: by topic, each block
// headed by its topic.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/queries/queries_records.h"

namespace tavo::script::queries {

// ---- Record getters: one-load readers the image's tables and other subsystems reach by address.
// The word at +0 (both entries), the word at +4 (all three entries) and the word at +44 of the
// record the +4 word points to.
inline constexpr vdk::guest::Entry<0x82259168, uint32_t(uint32_t record)> kGetFirstWordA;
inline constexpr vdk::guest::Entry<0x822591A8, uint32_t(uint32_t record)> kGetFirstWordB;
inline constexpr vdk::guest::Entry<0x82259170, uint32_t(uint32_t record)> kLoadWordAt4;
inline constexpr vdk::guest::Entry<0x822591B8, uint32_t(uint32_t record)> kGetSecondWordA;
inline constexpr vdk::guest::Entry<0x822591F0, uint32_t(uint32_t record)> kGetSecondWordB;
inline constexpr vdk::guest::Entry<0x82259220, uint32_t(uint32_t record)> kGetLinkedWord44;

}  // namespace tavo::script::queries
