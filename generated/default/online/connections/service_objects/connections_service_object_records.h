// The lifecycle service object the client-proxy layer makes: its instance number, an embedded
// lifecycle object (at the embedding offset, foundation/machines/machines_records.h), a copy of
// its fixed name, a counted container member and the four construction values.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/machines/machines_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

// A container member with its own class table (storage category 7).
struct CountedContainerMember {
  vdk::be_u32 table;
  strings::OrderedTree tree;
};
VDK_RECORD_SIZE(CountedContainerMember, 12);

struct LifecycleServiceObject {
  vdk::be_u32 table;
  vdk::be_u32 instance;
  foundation::LifecycleObjectRecord lifecycle;
  vdk::be_u32 name;  // a FrameworkString
  vdk::be_u32 words[2];
  vdk::be_u16 short_word;  // 2
  vdk::Pad<2> pad0;
  vdk::be_u32 more_words[2];
  CountedContainerMember container;
  vdk::be_u32 value;
  vdk::be_u32 word;
  vdk::be_u8 byte;
  vdk::be_u8 register_switch;
  vdk::Pad<2> pad1;
  vdk::be_u32 tail_word;
  vdk::be_u8 tail_byte;
  vdk::Pad<3> pad2;
};
VDK_RECORD_SIZE(LifecycleServiceObject, 88);
static_assert(offsetof(LifecycleServiceObject, lifecycle) == foundation::kEmbeddedLifecycleOffset);
VDK_RECORD_OFFSET(LifecycleServiceObject, name, 32);
VDK_RECORD_OFFSET(LifecycleServiceObject, short_word, 44);
VDK_RECORD_OFFSET(LifecycleServiceObject, container, 56);
VDK_RECORD_OFFSET(LifecycleServiceObject, value, 68);
VDK_RECORD_OFFSET(LifecycleServiceObject, word, 72);
VDK_RECORD_OFFSET(LifecycleServiceObject, byte, 76);
VDK_RECORD_OFFSET(LifecycleServiceObject, register_switch, 77);
VDK_RECORD_OFFSET(LifecycleServiceObject, tail_word, 80);

inline constexpr uint16_t kServiceObjectShortWord = 2;

}  // namespace tavo::online::connections
