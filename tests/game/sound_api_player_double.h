// A recording player double for the sound API's tests: guest objects whose method table's slot 1
// (the message handler of every sound object) records (object, message, argument) in call order.
// An object marked playing answers the playing query (message 4) true through its value
// reference; one marked blocking answers the filter query (message 1000) true.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "sound/framework/parameters/value_refs_api.h"
#include "support/guest_test.h"

namespace tavo::sound::test {

struct RecordedMessage {
  uint32_t object;
  uint32_t message;
  uint32_t argument;
  bool operator==(const RecordedMessage&) const = default;
};

// Base is GuestTest or a fixture derived from it. Call InstallPlayerDouble() in SetUp after the
// registered functions are installed; MakePlayerDouble(address) plants one object.
template <class Base>
class WithPlayerDouble : public Base {
 public:
  // The doubles' method table (slot 1 only) and their message handler's code address.
  static constexpr uint32_t kPlayerDoubleTable = 0x82671000;
  static constexpr uint32_t kPlayerDoubleMessage = 0x82100700;
  static constexpr uint32_t kPlayingQuery = 4;
  static constexpr uint32_t kFilterQuery = 1000;

 protected:
  void InstallPlayerDouble() {
    this->PlantU32(kPlayerDoubleTable, 0);
    this->PlantU32(kPlayerDoubleTable + 4, kPlayerDoubleMessage);
    this->template RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPlayerDoubleMessage, [this](uint32_t object, uint32_t message, uint32_t argument) {
          messages_.push_back({object, message, argument});
          if (message == kPlayingQuery && playing_.count(object) != 0) {
            framework::kSetValueRefBool(framework::ValueRefPtr(argument), 1);
          } else if (message == kFilterQuery && blocking_.count(object) != 0) {
            // The query block: the address of the message number, then the answer's reference.
            framework::kSetValueRefBool(framework::ValueRefPtr(this->ReadU32(argument + 4)), 1);
          }
        });
  }

  // An object of the double's class at the address (its first word the table).
  uint32_t MakePlayerDouble(uint32_t address) {
    this->PlantU32(address, kPlayerDoubleTable);
    return address;
  }
  void SetPlaying(uint32_t object, bool playing) {
    if (playing)
      playing_.insert(object);
    else
      playing_.erase(object);
  }
  void SetBlocking(uint32_t object, bool blocking) {
    if (blocking)
      blocking_.insert(object);
    else
      blocking_.erase(object);
  }

  // The messages an object received, in order, or every message when object is 0.
  std::vector<RecordedMessage> MessagesTo(uint32_t object = 0) const {
    std::vector<RecordedMessage> out;
    for (const auto& m : messages_)
      if (object == 0 || m.object == object) out.push_back(m);
    return out;
  }
  // The message numbers an object received, in order (playing and filter queries left out).
  std::vector<uint32_t> CommandsTo(uint32_t object) const {
    std::vector<uint32_t> out;
    for (const auto& m : messages_)
      if (m.object == object && m.message != kPlayingQuery && m.message != kFilterQuery)
        out.push_back(m.message);
    return out;
  }
  void ClearMessages() { messages_.clear(); }

  std::vector<RecordedMessage> messages_;
  std::set<uint32_t> playing_;
  std::set<uint32_t> blocking_;
};

}  // namespace tavo::sound::test
