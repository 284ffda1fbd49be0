// The JSON payloads exchanged with the Discord client: the handshake, the activity command that
// announces or clears the game, and the event name of the client's messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::discord {

// The game's Discord application id, sent as a string in the handshake: the build setting
// TAVO_DISCORD_APPLICATION_ID (all zeros until the game's registered id is filled in).
#ifndef TAVO_DISCORD_APPLICATION_ID
#define TAVO_DISCORD_APPLICATION_ID "0000000000000000000"
#endif
inline constexpr std::string_view kApplicationId = TAVO_DISCORD_APPLICATION_ID;

// {"v":1,"client_id":"<application id>"}, in that key order, without white space.
std::string BuildHandshake();

// The SET_ACTIVITY command, compact with every object's keys in ascending byte order. Announcing,
// the activity shows the game since the start time (seconds since 1970) under the large image
// "briskohd" and the nonce is "session"; clearing, the activity is null and the nonce "clear".
std::string BuildActivityCommand(bool clear, int64_t start_time, uint32_t pid);

// The member "evt" of a payload that is a JSON object: its text, or empty when it is missing or
// not a string; nothing when the payload is not a JSON object (invalid JSON included).
std::optional<std::string> EventOf(std::string_view payload);

}  // namespace tavo::discord
