// EventReportServing<Base>: the serving side of the event-report service over a two-instance
// fixture `Base` (EventSessionDoubles over OnlineLoopbackPairTest or a fixture built on it). The
// serving instance's endpoint of the service has the case's operations 3 to 5 (slots 25 to 27):
// a user's registration recorded (its name, number 77 answered), the name list answered
// ("level", "score"), every batch's event names recorded and then handed to on_batch_ (which
// may refuse or hold it). The client's session proxy is bound to the login's connection
// (BindEventSession as the doubles' attach); Post() posts an event with a call of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/calls/call_context.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"

template <typename Base>
class EventReportServing : public Base {
 protected:
  // Sizes: the service's endpoint and a call context.
  static constexpr uint32_t kEventServiceSize = 68, kEventCallSize = 72;

  // The service served by the serving instance's host, the client's attach bound to the pair.
  void ServeEventReports() {
    namespace on = tavo::online;
    namespace pt = on::protocol_types;
    this->attach_ = &BindEventSession;
    this->In(Base::kServer, [&] {
      events_ = this->Allocate(kEventServiceSize);
      pt::ConstructEventReportService(events_, pt::kEventReportProtocolId);
      const uint32_t table = this->Allocate(4 * pt::kEventReportServiceSlotCount);
      for (uint32_t slot = 0; slot < pt::kEventReportServiceSlotCount; ++slot)
        this->PlantU32(table + 4 * slot, this->ReadU32(this->ReadU32(events_) + 4 * slot));
      this->PlantU32(table + 4 * 25, Base::SessionDouble(3));
      this->PlantU32(table + 4 * 26, Base::SessionDouble(4));
      this->PlantU32(table + 4 * 27, Base::SessionDouble(5));
      this->PlantU32(events_, table);
      name_word_ = this->Allocate(4);
      name_chars_ = this->Allocate(64);
    });
    ASSERT_TRUE(this->Serve(events_));
    this->template RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Base::SessionDouble(3), [this](uint32_t, uint32_t user, uint32_t number, uint32_t) {
          registered_.push_back(this->StringText(user + 8));
          this->PlantU32(number, 77);
        });
    this->template RegisterDouble<void(uint32_t, uint32_t)>(
        Base::SessionDouble(4), [this](uint32_t, uint32_t list) {
          for (const char* name : {"level", "score"}) {
            this->PlantString(name_chars_, name);
            this->PlantU32(name_word_, 0);
            on::strings::StringFromCString(name_word_, name_chars_);
            pt::AppendStringToList(list, name_word_);
            on::strings::StringDestroy(name_word_);
          }
        });
    this->template RegisterDouble<void(uint32_t, uint32_t)>(
        Base::SessionDouble(5), [this](uint32_t service, uint32_t list) {
          std::vector<std::string> names;
          on::strings::FindNodeInList(list, [&](uint32_t node) {
            names.push_back(this->StringText(node + on::strings::kListElement + 8));
            return false;
          });
          batches_.push_back(names);
          if (on_batch_) on_batch_(service);
        });
  }

  // The session discarded and the posts' calls deleted on the client, the service taken off the
  // serving host and destroyed (before the pair's TearDown; a second call does nothing).
  void StopServingEventReports() {
    namespace on = tavo::online;
    namespace cp = on::client_proxies;
    this->In(Base::kClient, [&] {
      on::protocol_types::DiscardEventSession();
      for (const uint32_t call : posts_) on::connections::DeleteCallContext(call, 0);
    });
    posts_.clear();
    if (events_ == 0) return;
    this->In(Base::kServer, [&] {
      cp::RemoveHostEndpoint(this->sides_[Base::kServer].host, events_);
      this->PlantU32(events_, cp::PeerProtocolClientTable());
      cp::DestroyPeerProtocolClient(events_);
    });
    events_ = 0;
  }

  // An event of `name` (value "1") posted for the default user on the client's session with a
  // call of its own: the call.
  uint32_t Post(const std::string& name) {
    namespace on = tavo::online;
    namespace pt = on::protocol_types;
    uint32_t call = 0;
    this->In(Base::kClient, [&] {
      call = this->Allocate(kEventCallSize);
      on::connections::ConstructCallContext(call);
      posts_.push_back(call);
      const uint32_t name_word = this->Allocate(4);
      const uint32_t value_word = this->Allocate(4);
      const uint32_t chars = this->Allocate(64);
      this->PlantString(chars, name);
      on::strings::StringFromCString(name_word, chars);
      this->PlantString(chars, "1");
      on::strings::StringFromCString(value_word, chars);
      EXPECT_TRUE(pt::PostEventWithCall(pt::GetEventSession(), call, name_word, value_word,
                                        pt::kDefaultUserKey));
      on::strings::StringDestroy(name_word);
      on::strings::StringDestroy(value_word);
    });
    return call;
  }
  // The client's event session.
  uint32_t Session() {
    uint32_t session = 0;
    this->In(Base::kClient, [&] { session = tavo::online::protocol_types::GetEventSession(); });
    return session;
  }

  uint32_t events_ = 0;
  std::vector<std::string> registered_;
  std::vector<std::vector<std::string>> batches_;
  // Run after each batch is recorded, with the service (a case's refusal or hold).
  std::function<void(uint32_t service)> on_batch_;

 private:
  // The session's proxy sends on the login's connection and belongs to the client's host.
  static uint32_t BindEventSession(Base* self, uint32_t client,
                                   uint32_t record) {
    static_cast<EventReportServing*>(self)->BindToPair(
        tavo::online::protocol_types::EventReportClientProxy(client), record);
    return 1;
  }

  uint32_t name_word_ = 0;
  uint32_t name_chars_ = 0;
  std::vector<uint32_t> posts_;
};
