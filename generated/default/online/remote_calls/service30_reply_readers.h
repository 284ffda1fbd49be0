// The reply readers of the thirty-method service, written from its method table
// (service30_method_table.h): the message stands after the reply method word; value i of the
// reply (for a method whose operation returns a result or a bool, that one first, then its
// out-values in table order) goes through the call's out-parameter i
// (client_proxies/calls/client_call_sending.h) when one is registered, else into a scratch value of its
// form that is then dropped, so the reply is always read to its end, whatever the caller
// registered.
//
// What an out-parameter points to, by form: result a FrameworkResult (the code read, the
// framework's location, line 27); bool one byte (1 for any non-zero byte); u32 a word; u64 an
// 8-byte framework 64-bit value; string a FrameworkString (given new storage); method-7 record a
// Method7Record (call_handlers/thirty_method_service/method7_records.h); object an owning pointer
// (protocol_types/record_roots/owning_pointer.h, also ObjectHolder: its old object deleted, the object the
// installed holder factory read taken); the lists their list heads (service30_lists.h).
//
// A value the message no longer holds is not stored: its target keeps what it held, and every
// later value is still attempted (each finds nothing). Each reader answers whether every value
// was read whole (false also when the stream's error flag was set on the way). Methods 2, 15,
// 16, 17, 21, 23 and 24 carry nothing after the reply word and have no reader. Addresses are
// guest addresses.
#pragma once

#include <cstdint>

#include "online/remote_calls/service30_method_table.h"

namespace tavo::online::remote_calls {

// The values of `method` (1 to 30) read for `call`; true at once for a method of no values or a
// number outside 1 to 30 (nothing read).
bool ReadService30ReplyValues(uint32_t method, uint32_t message, uint32_t call);
// The number of values a reply of `method` carries after its reply word (0 outside 1 to 30).
constexpr uint32_t Service30ReplyValueCount(const Service30Method& method) {
  return (method.returns == ReturnForm::kNothing ? 0u : 1u) + method.out_count;
}
// Whether `method` has a reader (its reply carries values).
constexpr bool Service30MethodHasReplyReader(uint32_t method) {
  // Indexed rather than through FindService30Method: comparing an element's address with null
  // is not a constant expression when the null checks of the sanitizers are on.
  return method - 1 < kService30MethodCount &&
         Service30ReplyValueCount(kService30Methods[method - 1]) != 0;
}

// The method readers by number. Readers of the same value list (1, 3, 11, 12, 13, 28; 4, 5, 20,
// 29, 30; 6, 18; 8, 9; 14, 25; 26, 27) behave alike.
#define TAVO_SERVICE30_REPLY_READER(n)                                   \
  inline bool ReadMethodReply##n(uint32_t message, uint32_t call) {      \
    static_assert(Service30MethodHasReplyReader(n));                     \
    return ReadService30ReplyValues(n, message, call);                   \
  }
TAVO_SERVICE30_REPLY_READER(1)
TAVO_SERVICE30_REPLY_READER(3)
TAVO_SERVICE30_REPLY_READER(4)
TAVO_SERVICE30_REPLY_READER(5)
TAVO_SERVICE30_REPLY_READER(6)
TAVO_SERVICE30_REPLY_READER(7)
TAVO_SERVICE30_REPLY_READER(8)
TAVO_SERVICE30_REPLY_READER(9)
TAVO_SERVICE30_REPLY_READER(10)
TAVO_SERVICE30_REPLY_READER(11)
TAVO_SERVICE30_REPLY_READER(12)
TAVO_SERVICE30_REPLY_READER(13)
TAVO_SERVICE30_REPLY_READER(14)
TAVO_SERVICE30_REPLY_READER(18)
TAVO_SERVICE30_REPLY_READER(19)
TAVO_SERVICE30_REPLY_READER(20)
TAVO_SERVICE30_REPLY_READER(22)
TAVO_SERVICE30_REPLY_READER(25)
TAVO_SERVICE30_REPLY_READER(26)
TAVO_SERVICE30_REPLY_READER(27)
TAVO_SERVICE30_REPLY_READER(28)
TAVO_SERVICE30_REPLY_READER(29)
TAVO_SERVICE30_REPLY_READER(30)
#undef TAVO_SERVICE30_REPLY_READER

// The list methods' readers under their list names: method 10 the bool then the holder list,
// methods 14 and 25 the id-string list.
inline bool ReadMethod10Reply(uint32_t message, uint32_t call) {
  return ReadMethodReply10(message, call);
}
inline bool ReadMethod14Reply(uint32_t message, uint32_t call) {
  return ReadMethodReply14(message, call);
}
inline bool ReadMethod25Reply(uint32_t message, uint32_t call) {
  return ReadMethodReply25(message, call);
}

}  // namespace tavo::online::remote_calls
