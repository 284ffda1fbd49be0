// Arming a datagram socket's receive: its receive buffer made and the first receive-from posted
// into it, once per socket.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// For a datagram socket (core_runtime::ConnectionSocketRecord) whose receiving byte is 0: a new
// pooled buffer of `capacity` bytes (count 1, size 0) becomes the receive operation's held buffer
// (its spare word, which the socket's slot release gives up), the operation's transferred count is
// 0 and a receive-from into the buffer is posted, the sender's address going to the socket's
// address block; the receiving byte is then 1. An armed socket is left as it is (true).
//
// A start that cannot post leaves the socket unarmed, logged, with nothing held: no receive
// operation, a capacity of 0, no buffer object or storage for it, or a post that fails. False
// then, so a later call may try again.
bool SocketStartReceive(uint32_t socket, uint32_t capacity);

}  // namespace tavo::online::shared_objects
