// EventSessionDoubles<Base>: the event session's doubles over a test fixture `Base`: the session's
// platform calls answered by the case (sign-in states, user ids, the title address and machine
// id, connection status) and a server-session class of doubles (lookup, login, attach) installed
// for new sessions; their code addresses are the test entries (48 to 63) of the session's run.
//
// OnlineEventSessionFixture: the doubles over a live framework root (OnlineCallsTest) on the
// driven clock. Tick(ms) moves the clock and runs the core's scheduler once, so the session's job
// runs exactly when its interval says.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "online/call_handlers/utilities/atomic_words.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/protocol_types/event_session/event_session_methods.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/event_session/server_session.h"

template <typename Base>
class EventSessionDoubles : public Base {
 protected:
  // Offsets the cases read: the session's state, job, queue and batch counts, local address
  // record, last result, flags and intervals.
  static constexpr uint32_t kStateOffset = 12;
  static constexpr uint32_t kJobOffset = 60;
  static constexpr uint32_t kPendingCountOffset = 96 + 4;
  static constexpr uint32_t kBatchCountOffset = 128 + 4;
  static constexpr uint32_t kLocalAddressOffset = 140;
  static constexpr uint32_t kLastResultOffset = 152;
  static constexpr uint32_t kPausedOffset = 164;
  static constexpr uint32_t kActiveIntervalOffset = 176;
  // Guest memory of the cases.
  static constexpr uint32_t kServerClass = 0x82780000;
  static constexpr uint32_t kName = 0x82780100;   // a FrameworkString word
  static constexpr uint32_t kTexts = 0x82780200;  // C texts
  static constexpr uint32_t kSessionRecord = 0x82780400;
  static constexpr uint32_t kLookedUpAddress = 0x0A000005;  // 10.0.0.5

  static constexpr uint32_t SessionDouble(uint32_t n) {
    return tavo::online::protocol_types::kEventSessionMethods.Address(48 + n);
  }

  // The platform's answers and the server-session class installed.
  void InstallEventSessionDoubles() {
    namespace pt = tavo::online::protocol_types;
    namespace ch = tavo::online::call_handlers;
    namespace conn = tavo::online::connections;
    current_ = this;
    pt::SetEventSessionPlatform({&SigninState, &UserId, &TitleAddress, &MachineId, &ConnectStatus});
    this->PlantU32(kServerClass + 4 * pt::kServerSessionDeleteSlot,
                   this->ReadU32(pt::DefaultServerSessionTable() + 4 * pt::kServerSessionDeleteSlot));
    this->PlantU32(kServerClass + 4 * pt::kServerSessionLookupSlot, SessionDouble(0));
    this->PlantU32(kServerClass + 4 * pt::kServerSessionLoginSlot, SessionDouble(1));
    this->PlantU32(kServerClass + 4 * pt::kServerSessionLogOutSlot,
                   this->ReadU32(pt::DefaultServerSessionTable() + 4 * pt::kServerSessionLogOutSlot));
    this->PlantU32(kServerClass + 4 * pt::kServerSessionAttachSlot, SessionDouble(2));
    pt::InstallServerSessionClass(kServerClass);
    this->template RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        SessionDouble(0), [this](uint32_t, uint32_t call, uint32_t id, uint32_t name,
                                 uint32_t result_word) {
          ++lookups_;
          looked_up_id_ = id;
          looked_up_name_ = StringText(name);
          if (!conn::BeginCall(call)) return 0u;
          if (!lookup_ok_) {
            ch::MarkCallFailedDefault(call);
            return 1u;
          }
          const uint32_t result = pt::CreateServerLookupResult(looked_up_address_);
          ch::ExchangeCountedRef(result_word);
          ch::InitCountedRef(result_word, result);
          ch::CountedRelease(result);
          ch::MarkCallSucceededDefault(call);
          return 1u;
        });
    this->template RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                           uint32_t, uint32_t)>(
        SessionDouble(1), [this](uint32_t, uint32_t call, uint32_t login_name, uint32_t,
                                 uint32_t address_text, uint32_t port, uint32_t record_word) {
          ++logins_;
          login_name_ = StringText(login_name);
          login_address_ = StringText(address_text);
          login_port_ = port & 0xFFFF;
          if (!login_starts_ || !conn::BeginCall(call)) return 0u;
          if (!login_ok_) {
            ch::MarkCallFailedDefault(call);
            return 1u;
          }
          this->PlantU32(record_word, session_record_);
          ch::MarkCallSucceededDefault(call);
          return 1u;
        });
    this->template RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        SessionDouble(2), [this](uint32_t, uint32_t client, uint32_t record) {
          ++attaches_;
          return attach_ ? attach_(this, client, record) : 0u;
        });
  }

  // The text of the FrameworkString at `string`.
  std::string StringText(uint32_t string) const {
    if (string == 0) return {};
    const uint32_t chars = this->ReadU32(string);
    return chars == 0 ? std::string() : this->ReadString(chars);
  }

  // What the platform doubles answer.
  std::array<uint32_t, 4> online_users_{2, 0, 0, 0};
  std::array<uint64_t, 4> user_ids_{0x0009000000000001ull, 0x0009000000000002ull,
                                    0x0009000000000003ull, 0x0009000000000004ull};
  uint32_t title_flags_ = 0x0006;
  uint32_t title_local_ = 0x0A000002;
  uint32_t title_online_ = 0;
  uint64_t machine_id_ = 0xFA0002000A000002ull;
  uint32_t connect_status_ = 2;
  uint32_t signin_queries_ = 0;
  // What the server-session doubles do and saw.
  bool lookup_ok_ = true;
  bool login_starts_ = true;
  bool login_ok_ = true;
  uint32_t looked_up_address_ = kLookedUpAddress;
  uint32_t session_record_ = kSessionRecord;
  uint32_t (*attach_)(EventSessionDoubles* self, uint32_t client, uint32_t record) = nullptr;
  uint32_t lookups_ = 0;
  uint32_t looked_up_id_ = 0;
  std::string looked_up_name_;
  uint32_t logins_ = 0;
  std::string login_name_;
  std::string login_address_;
  uint32_t login_port_ = 0;
  uint32_t attaches_ = 0;

 private:
  static inline EventSessionDoubles* current_ = nullptr;

  static uint32_t SigninState(uint32_t user) {
    ++current_->signin_queries_;
    return user < 4 ? current_->online_users_[user] : 0;
  }
  static uint32_t UserId(uint32_t user, uint32_t out) {
    if (user >= 4 || current_->online_users_[user] == 0) return 0x525;
    vdk::guest::At<vdk::be_u64>(out) = current_->user_ids_[user];
    return 0;
  }
  static uint32_t TitleAddress(uint32_t record) {
    vdk::guest::At<vdk::be_u32>(record) = current_->title_local_;
    vdk::guest::At<vdk::be_u32>(record + 4) = current_->title_online_;
    return current_->title_flags_;
  }
  static uint32_t MachineId(uint32_t, uint32_t out) {
    vdk::guest::At<vdk::be_u64>(out) = current_->machine_id_;
    return 0;
  }
  static uint32_t ConnectStatus(uint32_t address) {
    return address == current_->looked_up_address_ ? current_->connect_status_ : 3;
  }
};

class OnlineEventSessionFixture : public EventSessionDoubles<OnlineCallsTest> {
 protected:
  static constexpr uint32_t kRootTable = 0x82780800;

  void SetUp() override {
    OnlineCallsTest::SetUp();
    // The framework reset of the base's set-up forgot the counter made with the fixture.
    tavo::online::foundation::SetPerformanceCounterSource(&clock_);
    clock_.SetFrameworkTime(1000);
    // The root is counted by the protocol registry's users (the service client takes a
    // reference): its class's add-ref and release count at +4.
    PlantU32(kRootTable + 4, DoubleAddress(26));
    PlantU32(kRootTable + 8, DoubleAddress(27));
    PlantU32(kRoot, kRootTable);
    RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(26), [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) + 1);
      return ReadU32(root + 4);
    });
    RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(27), [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
      return ReadU32(root + 4);
    });
    InstallEventSessionDoubles();
  }

  void TearDown() override {
    tavo::online::protocol_types::DiscardEventSession();
    PlantU32(kRoot, 0);
    OnlineCallsTest::TearDown();
  }

  // The session started with the built-in login texts (the server from the configuration).
  bool Start() {
    PlantU32(kName, 0);
    return tavo::online::protocol_types::StartEventReporting(kName);
  }
  uint32_t Session() { return tavo::online::protocol_types::GetEventSession(); }
  uint32_t State() { return ReadU32(Session() + kStateOffset); }

  // From now on every framework block goes back through a hook of the case's own (test entry 15
  // of the session's run), which keeps the first 64 bytes the block held at that moment in
  // `released`. Blocks made meanwhile keep the hook to their release, after the case too; the
  // case removes it with SetFrameworkReleaseHook(0).
  void RecordReleasedBlocks(std::vector<std::string>& released) {
    const uint32_t hook = SessionDouble(15);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        hook, [this, &released](uint32_t block, uint32_t pointer, uint32_t) {
          const std::vector<uint8_t> bytes = ReadBytes(pointer, 64);
          released.emplace_back(bytes.begin(), bytes.end());
          vdk::crt::Free(block);
        });
    tavo::online::core_runtime::SetFrameworkReleaseHook(hook);
  }

  // The clock moved on by `ms`, then one scheduler run.
  void Tick(uint64_t ms) {
    clock_.Advance(ms);
    tavo::online::connections::RunScheduler(core_, -1, 0);
  }

  DrivenCounter clock_;
};
