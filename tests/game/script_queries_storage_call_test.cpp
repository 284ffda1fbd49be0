// The storage call built-in run from assembled nodes through the image's function table.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;

// Checks that each call requests storage once, counted by a double, and hands back its argument's
// word retyped as an integer.
constexpr uint32_t kStorageCall = 0x82258FB8;

class StorageCallTest : public BuiltinCallTest {};

TEST_F(StorageCallTest, RequestsStorageAndAnswersTheArgumentAsAnInteger) {
  int requests = 0;
  RegisterDouble<void()>(0x8210C560, [&] { ++requests; });
  EXPECT_EQ(CallFunction(9, kStorageCall, {FloatArg(2.5f)}), AfterArgs(1));
  // The bits are kept, not converted: 2.5 comes back as 0x40200000, not as 2.
  EXPECT_EQ(ValueWord(0), std::bit_cast<uint32_t>(2.5f));
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(CallFunction(10, kStorageCall, {IntArg(-7)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xFFFFFFF9u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(requests, 2);
}

}  // namespace
