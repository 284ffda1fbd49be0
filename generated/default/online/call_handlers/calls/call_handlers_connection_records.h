// Records of the connection context as it lies in guest memory (big-endian, 32-bit guest
// pointers): the reference-counted record that ties remote calls to the connections they travel
// over.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {

// ConnectionContext, after the reference-counted base (count 1 after construction):
//  - first_word: the constructor's first argument (0 for a default record).
//  - second_word: 0 at construction and after a reset.
//  - first_text: empty at construction; second_text: made from the constant empty text. Both
//    filled by the context's opener.
//  - principal: a polymorphic object the ticket handshake reads; not owned.
//  - protocol10_connection: the connection of protocol 10; service_connection: the connection of
//    every other protocol. Neither is counted or owned.
struct ConnectionContextRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 first_word;
  vdk::be_u32 second_word;
  strings::FrameworkString first_text;
  strings::FrameworkString second_text;
  vdk::be_u32 principal;
  vdk::be_u32 protocol10_connection;
  vdk::be_u32 service_connection;
};
VDK_RECORD_SIZE(ConnectionContextRecord, 36);
VDK_RECORD_OFFSET(ConnectionContextRecord, first_word, 8);
VDK_RECORD_OFFSET(ConnectionContextRecord, second_word, 12);
VDK_RECORD_OFFSET(ConnectionContextRecord, first_text, 16);
VDK_RECORD_OFFSET(ConnectionContextRecord, second_text, 20);
VDK_RECORD_OFFSET(ConnectionContextRecord, principal, 24);
VDK_RECORD_OFFSET(ConnectionContextRecord, protocol10_connection, 28);
VDK_RECORD_OFFSET(ConnectionContextRecord, service_connection, 32);

// The protocol with a connection of its own in every context.
inline constexpr uint16_t kOwnConnectionProtocol = 10;

// The context's slots: those of the reference-counted base.
inline constexpr uint32_t kConnectionContextDeleteSlot = 0;  // (context, flags) -> context
inline constexpr uint32_t kConnectionContextAddRefSlot = 1;
inline constexpr uint32_t kConnectionContextReleaseSlot = 2;
inline constexpr uint32_t kConnectionContextSlotCount = 3;

}  // namespace tavo::online::call_handlers
