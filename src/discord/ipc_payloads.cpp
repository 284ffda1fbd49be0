#include "discord/ipc_payloads.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavo::discord {

static_assert(kApplicationId.size() == 19 &&
                  std::all_of(kApplicationId.begin(), kApplicationId.end(),
                              [](char c) { return c >= '0' && c <= '9'; }),
              "the Discord application id is 19 decimal digits");

std::string BuildHandshake() {
  // ordered_json keeps the insertion order the client expects; json would sort the keys.
  return nlohmann::ordered_json{{"v", 1}, {"client_id", kApplicationId}}.dump();
}

std::string BuildActivityCommand(bool clear, int64_t start_time, uint32_t pid) {
  // nlohmann::json keeps object keys sorted by byte value, which gives the required order.
  nlohmann::json activity = nullptr;
  if (!clear) {
    activity = {
        {"type", 0},
        {"timestamps", {{"start", start_time}}},
        {"assets", {{"large_image", "briskohd"}}},
    };
  }
  const nlohmann::json command = {
      {"cmd", "SET_ACTIVITY"},
      {"args", {{"pid", pid}, {"activity", std::move(activity)}}},
      {"nonce", clear ? "clear" : "session"},
  };
  return command.dump();
}

std::optional<std::string> EventOf(std::string_view payload) {
  const nlohmann::json message =
      nlohmann::json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::nullopt;  // a failed parse gives a discarded value
  const auto event = message.find("evt");
  if (event == message.end() || !event->is_string()) return std::string();
  return event->get<std::string>();
}

}  // namespace tavo::discord
