// Calls through an object's method table in guest memory: the table pointer in the object's first
// word, the slot's code address in the table, the call through the function table with the object
// first, and the failures when any of them is missing.
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/method.h>
#include <vdkruntime/indirect.h>

#include "support/guest_test.h"

namespace {

using vdk::GuestPtr;
using vdk::guest::CallMethod;
using vdk::guest::Method;

// A made-up class: a record with the method table pointer first.
struct Shape {
  vdk::be_u32 methods;
  vdk::be_f32 size;
};

inline constexpr Method<0, uint32_t(GuestPtr<Shape> self)> kKind;
inline constexpr Method<3, float(GuestPtr<Shape> self, float scale, uint32_t times)> kScaled;
inline constexpr Method<4, void(uint32_t self, uint32_t flags)> kRelease;

static_assert(kScaled.kOffset == 12 && kRelease.kOffset == 16);

constexpr uint32_t kSquare = 0x82600000;
constexpr uint32_t kCircle = 0x82600010;
constexpr uint32_t kSquareTable = 0x82001000;
constexpr uint32_t kCircleTable = 0x82001100;
// Code addresses the tables hold.
constexpr uint32_t kSquareKind = 0x82100000;
constexpr uint32_t kCircleKind = 0x82100010;
constexpr uint32_t kSquareScaled = 0x82100020;
constexpr uint32_t kRelease4 = 0x82100030;

class MethodTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantU32(kSquare, kSquareTable);
    PlantFloat(kSquare + 4, 2.0f);
    PlantU32(kCircle, kCircleTable);
    // Slot n at byte offset 4n; slots nobody calls stay 0.
    PlantU32(kSquareTable + 0, kSquareKind);
    PlantU32(kSquareTable + 12, kSquareScaled);
    PlantU32(kSquareTable + 16, kRelease4);
    PlantU32(kCircleTable + 0, kCircleKind);
    PlantU32(kCircleTable + 16, kRelease4);
    // The doubles sit at the code addresses, as the functions the tables point to would.
    RegisterDouble<uint32_t(GuestPtr<Shape>)>(kSquareKind, [this](GuestPtr<Shape> self) {
      calls_.push_back("square kind");
      self_ = self.address();
      return 4u;
    });
    RegisterDouble<uint32_t(GuestPtr<Shape>)>(kCircleKind, [this](GuestPtr<Shape> self) {
      calls_.push_back("circle kind");
      self_ = self.address();
      return 0u;
    });
    RegisterDouble<float(GuestPtr<Shape>, float, uint32_t)>(
        kSquareScaled, [this](GuestPtr<Shape> self, float scale, uint32_t times) {
          calls_.push_back("square scaled");
          self_ = self.address();
          return self->size * scale * static_cast<float>(times);
        });
    RegisterRawDouble(kRelease4, [this](vdk::PPCContext& c, uint8_t*) {
      calls_.push_back("release " + std::to_string(c.r4.u32));
      self_ = c.r3.u32;
    });
  }

  std::vector<std::string> calls_;
  uint32_t self_ = 0;
};

TEST_F(MethodTest, AMethodCallsTheFunctionItsObjectsTableHoldsWithTheObjectFirst) {
  EXPECT_EQ(kKind(GuestPtr<Shape>(kSquare)), 4u);
  EXPECT_EQ(self_, kSquare);
  EXPECT_EQ(kScaled(GuestPtr<Shape>(kSquare), 1.5f, 3), 9.0f);
  EXPECT_EQ(self_, kSquare);
  kRelease(kSquare, 7);
  EXPECT_EQ(self_, kSquare);
  EXPECT_EQ(calls_, (std::vector<std::string>{"square kind", "square scaled", "release 7"}));
  EXPECT_EQ(ctx().ctr.u64, kRelease4);
  EXPECT_EQ(ctx().lr, vdk::guest::kHostReturnAddress);
}

TEST_F(MethodTest, EachObjectReachesTheFunctionOfItsOwnClass) {
  kKind(GuestPtr<Shape>(kCircle));
  EXPECT_EQ(self_, kCircle);
  kKind(GuestPtr<Shape>(kSquare));
  // Changing an object's table pointer changes what its methods run.
  PlantU32(kSquare, kCircleTable);
  kKind(GuestPtr<Shape>(kSquare));
  EXPECT_EQ(calls_, (std::vector<std::string>{"circle kind", "square kind", "circle kind"}));
}

TEST_F(MethodTest, ASlotKnownOnlyAtRunTimeIsCalledByNumber) {
  struct Case {
    uint32_t object;
    uint32_t slot;
    uint32_t code;
  };
  for (const Case& c : {Case{kSquare, 0, kSquareKind}, Case{kCircle, 4, kRelease4},
                        Case{kSquare, 3, kSquareScaled}}) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(vdk::guest::MethodAddress(c.object, c.slot), c.code);
  }
  CallMethod<void(uint32_t, uint32_t)>(4, kCircle, 2u);
  EXPECT_EQ(CallMethod<uint32_t(GuestPtr<Shape>)>(0, GuestPtr<Shape>(kSquare)), 4u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"release 2", "square kind"}));
  EXPECT_EQ(vdk::guest::MethodAddress(kCircle, 3), 0u);  // an empty slot reads as 0
}

TEST_F(MethodTest, AFunctionTheResolverServesOutsideTheTableIsCalled) {
  constexpr uint32_t kOutside = 0x90001000;
  vdk::runtime::RegisterExtraFunction(
      kOutside, [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = c.r3.u64 + 1; });
  PlantU32(kCircleTable + 8, kOutside);
  EXPECT_EQ(CallMethod<uint32_t(uint32_t)>(2, kCircle), kCircle + 1);
  vdk::runtime::RegisterExtraFunction(kOutside, nullptr);
}

using MethodDeathTest = MethodTest;

TEST_F(MethodDeathTest, AnObjectWithoutAMethodTableFailsWithTheObjectAndSlot) {
  PlantU32(kCircle, 0);
  // Then the read the console makes of slot 0 at address 0 faults.
  EXPECT_DEATH(kKind(GuestPtr<Shape>(kCircle)),
               "Method slot 0 of object 82600010: its method table pointer is 0(.|\n)*"
               "C0000005.*read of guest 00000000");
}

TEST_F(MethodDeathTest, ANullObjectFailsWithTheSlot) {
  EXPECT_DEATH(kRelease(0u, 1), "Method slot 4 called on object 0");
}

TEST_F(MethodDeathTest, AnEmptySlotFailsWithTheObjectSlotAndTable) {
  EXPECT_DEATH(kScaled(GuestPtr<Shape>(kCircle), 1.0f, 1),
               "Method slot 3 of object 82600010: slot empty in method table 82001100(.|\n)*"
               "C0000005.*execute of guest 00000000");
}

TEST_F(MethodDeathTest, ACodeAddressWithNoFunctionFailsWithTheAddress) {
  PlantU32(kCircleTable + 12, 0x82345678);
  EXPECT_DEATH(kScaled(GuestPtr<Shape>(kCircle), 1.0f, 1),
               "Method slot 3 of object 82600010: method table 82001100 holds 82345678, where no "
               "guest function is");
}

TEST_F(MethodDeathTest, ASlotBeyondTheLimitFailsBeforeReadingMemory) {
  EXPECT_DEATH(CallMethod<void(uint32_t)>(vdk::guest::kMaxMethodSlots, kSquare),
               "Method slot 1024 of object 82600000: beyond the 1024 slots");
}

}  // namespace
