// The context holder: its class, binding and rebinding with the references they move, the
// connection of a protocol (none for protocol 0 or with the local flag), the principal, the two
// questions put to the service connection (nothing asked without one), the locked binding's
// notices in order.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/transport/context_holder.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace fn = tavo::online::foundation;

constexpr uint32_t kContextA = 0x82660000, kContextB = 0x82660040;  // 36-byte contexts
constexpr uint32_t kConnection10 = 0x82660100, kService = 0x82660140;  // connection doubles
constexpr uint32_t kPrincipal = 0x82660180;
constexpr uint32_t kDerived = 0x82660200;  // a holder of a derived class (16 bytes)
// Context fields: count +4, principal +24, protocol-10 connection +28, service connection +32;
// a holder's context +8 and local flag +12.
constexpr uint32_t kCount = 4, kPrincipalField = 24, kP10Field = 28, kServiceField = 32;
constexpr uint32_t kHolderContext = 8, kLocal = 12;

constexpr uint32_t Double(uint32_t i) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kPacketsAndMeters).Address(48 + i);
}
// The service connection double's class: slot 5 (established) and slot 6 (active).
constexpr std::array<uint32_t, 7> kConnectionSlots{0, 0, 0, 0, 0, Double(0), Double(1)};
constinit const fn::FrameworkClass kConnectionDouble{"ServiceConnectionDouble", kConnectionSlots};

class OnlineContextHolderTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ch::ConstructConnectionContext(kContextA);
    ch::ConstructConnectionContext(kContextB);
    holder_ = ch::CreateContextHolder();
    ASSERT_NE(holder_, 0u);
    PlantU32(kService, kConnectionDouble.Table());
    RegisterDouble<uint32_t(uint32_t)>(Double(0), [this](uint32_t c) {
      asked_.push_back("established");
      EXPECT_EQ(c, kService);
      return answer_;
    });
    RegisterDouble<uint32_t(uint32_t)>(Double(1), [this](uint32_t) {
      asked_.push_back("active");
      return answer_;
    });
  }
  void TearDown() override {
    if (holder_ != 0) ch::DeleteContextHolder(holder_, 1);
    ch::DestroyConnectionContext(kContextA);
    ch::DestroyConnectionContext(kContextB);
    OnlineTest::TearDown();
  }
  uint32_t Count(uint32_t context) { return ReadU32(context + kCount); }
  uint32_t holder_ = 0;
  uint32_t answer_ = 0;
  std::vector<std::string> asked_;
};

TEST_F(OnlineContextHolderTest, BindingMovesOneReferenceFromContextToContext) {
  EXPECT_EQ(ReadU32(holder_), ch::ContextHolderTable());
  EXPECT_EQ(ReadU32(holder_ + 4), 1u);
  EXPECT_EQ(ReadU32(holder_ + kHolderContext), 0u);
  ch::BindContext(holder_, kContextA);
  EXPECT_EQ(Count(kContextA), 2u);
  // The bound context again: still one reference.
  ch::BindContext(holder_, kContextA);
  EXPECT_EQ(Count(kContextA), 2u);
  // B to a holder bound to A: A one less, B one more.
  ch::BindContext(holder_, kContextB);
  EXPECT_EQ(Count(kContextA), 1u);
  EXPECT_EQ(Count(kContextB), 2u);
  EXPECT_EQ(ReadU32(holder_ + kHolderContext), kContextB);
  // Null releases and leaves the holder unbound.
  ch::BindContext(holder_, 0);
  EXPECT_EQ(Count(kContextB), 1u);
  EXPECT_EQ(ReadU32(holder_ + kHolderContext), 0u);
  // The forms that answer.
  EXPECT_TRUE(ch::BindContextAnswering(holder_, kContextA));
  EXPECT_FALSE(ch::BindContextIfSet(holder_, 0));
  EXPECT_EQ(ReadU32(holder_ + kHolderContext), kContextA);
  EXPECT_TRUE(ch::BindContextIfSet(holder_, kContextB));
  EXPECT_EQ(Count(kContextA), 1u);
  // The holder going releases its reference.
  ch::DeleteContextHolder(holder_, 1);
  holder_ = 0;
  EXPECT_EQ(Count(kContextB), 1u);
}

TEST_F(OnlineContextHolderTest, TheConnectionOfAProtocolAndThePrincipal) {
  PlantU32(kContextA + kP10Field, kConnection10);
  PlantU32(kContextA + kServiceField, kService);
  PlantU32(kContextA + kPrincipalField, kPrincipal);
  EXPECT_EQ(ch::GetConnectionForProtocol(holder_, 10), 0u);  // unbound
  EXPECT_EQ(ch::GetContextPrincipal(holder_), 0u);
  ch::BindContext(holder_, kContextA);
  const std::vector<std::pair<uint32_t, uint32_t>> cases{
      {0, 0}, {10, kConnection10}, {11, kService}, {0x1000A, kConnection10}, {0x10000, 0}};
  for (const auto& [protocol, connection] : cases) {
    EXPECT_EQ(ch::GetConnectionForProtocol(holder_, protocol), connection) << protocol;
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(6, holder_, protocol),
              connection);
  }
  EXPECT_EQ(ch::GetContextPrincipal(holder_), kPrincipal);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(7, holder_), kPrincipal);
  // With the local flag every protocol gives none.
  PlantU8(holder_ + kLocal, 1);
  for (const uint32_t protocol : {10u, 11u, 19u}) {
    EXPECT_EQ(ch::GetConnectionForProtocol(holder_, protocol), 0u) << protocol;
  }
  ch::BindContext(holder_, 0);
  PlantU32(kContextA + kP10Field, 0);
  PlantU32(kContextA + kServiceField, 0);
  PlantU32(kContextA + kPrincipalField, 0);
}

TEST_F(OnlineContextHolderTest, TheServiceConnectionQuestions) {
  // Unbound, then bound to a context without a service connection: false, nothing asked.
  EXPECT_FALSE(ch::ServiceConnectionIsEstablished(holder_));
  ch::BindContext(holder_, kContextA);
  EXPECT_FALSE(ch::ServiceConnectionIsEstablished(holder_));
  EXPECT_FALSE(ch::ServiceConnectionIsActive(holder_));
  EXPECT_TRUE(asked_.empty());
  PlantU32(kContextA + kServiceField, kService);
  answer_ = 7;
  EXPECT_TRUE(ch::ServiceConnectionIsEstablished(holder_));
  EXPECT_TRUE(vdk::guest::CallMethod<bool(uint32_t)>(9, holder_));
  answer_ = 0;
  EXPECT_FALSE(ch::ServiceConnectionIsActive(holder_));
  EXPECT_EQ(asked_, (std::vector<std::string>{"established", "active", "active"}));
  // The local flag: false without asking.
  PlantU8(holder_ + kLocal, 1);
  answer_ = 1;
  EXPECT_FALSE(ch::ServiceConnectionIsEstablished(holder_));
  EXPECT_EQ(asked_.size(), 3u);
  // The constant slots.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(3, holder_), 1u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(10, holder_), 1u);
  ch::BindContext(holder_, 0);
  PlantU32(kContextA + kServiceField, 0);
}

TEST_F(OnlineContextHolderTest, TheLockedBindingTellsTheHolderBeforeAndAfter) {
  // A derived class whose slots 4 (changed) and 5 (changing) are doubles.
  static constexpr auto kSlots = [] {
    std::array<uint32_t, 11> slots{};
    slots[1] = fn::kRefCountedAddRefEntry.kAddress;
    slots[2] = fn::kRefCountedReleaseEntry.kAddress;
    slots[4] = Double(2);
    slots[5] = Double(3);
    return slots;
  }();
  static constinit const fn::FrameworkClass kDerivedClass{"DerivedHolder", kSlots};
  std::vector<std::string> steps;
  RegisterDouble<void(uint32_t)>(Double(2), [&](uint32_t h) {
    steps.push_back("changed " + std::to_string(ReadU32(h + kHolderContext) == kContextA));
  });
  RegisterDouble<void(uint32_t, uint32_t)>(Double(3), [&](uint32_t h, uint32_t context) {
    steps.push_back("changing " + std::to_string(context == kContextA) + " " +
                    std::to_string(ReadU32(h + kHolderContext) == 0));
  });
  ch::ConstructContextHolder(kDerived);
  PlantU32(kDerived, kDerivedClass.Table());
  EXPECT_FALSE(ch::BindContextHolderLocked(0, kContextA));
  EXPECT_TRUE(ch::BindContextHolderLocked(kDerived, kContextA));
  EXPECT_EQ(steps, (std::vector<std::string>{"changing 1 1", "changed 1"}));
  // The plain binding: the changing notice only.
  steps.clear();
  ch::BindContext(kDerived, 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"changing 0 0"}));
  EXPECT_EQ(Count(kContextA), 1u);
}

}  // namespace
