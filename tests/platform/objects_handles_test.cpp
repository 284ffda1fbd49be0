// The handle table: handles are never 0 or a pseudo-handle, look-ups are typed, closing one handle
// leaves the object to its other handles, and a closed handle names nothing afterwards.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>

namespace {

using vdk::kernel::Event;
using vdk::kernel::HandleTable;
using vdk::kernel::KernelObject;

// A kind that shares nothing with Event except the base class, so that a look-up for the wrong
// type has something to miss.
struct Plain final : KernelObject {
  std::string_view KindName() const override { return "plain"; }
};

TEST(HandleTableTest, HandlesAreDistinctAndNeverZeroOrAPseudoHandle) {
  auto& table = HandleTable::Get();
  std::set<uint32_t> seen;
  std::vector<uint32_t> handles;
  for (int i = 0; i < 1000; ++i) {
    // The handles stay open until the loop below, so the set compares 1000 values that are all
    // live at once.
    const uint32_t h = table.Insert(std::make_shared<Plain>());
    EXPECT_NE(h, 0u);
    EXPECT_NE(h, vdk::kernel::kCurrentThreadHandle);
    EXPECT_NE(h, vdk::kernel::kCurrentProcessHandle);
    EXPECT_TRUE(seen.insert(h).second);
    handles.push_back(h);
  }
  for (uint32_t h : handles)
    EXPECT_TRUE(table.Close(h));
}

TEST(HandleTableTest, LookupIsTypedAndNullForOtherKindsAndUnknownHandles) {
  auto& table = HandleTable::Get();
  const uint32_t event = table.Insert(std::make_shared<Event>(Event::Reset::kManual, false));
  EXPECT_NE(table.Lookup<Event>(event), nullptr);
  // The handle is live here. The null comes from the type asked for, not from a missing entry.
  EXPECT_EQ(table.Lookup<Plain>(event), nullptr);
  EXPECT_EQ(table.Lookup<Event>(0), nullptr);
  EXPECT_EQ(table.Lookup<Event>(0x12345678), nullptr);
  // Inserting no object gives 0, the value that is never a handle, so a caller can test for
  // failure.
  EXPECT_EQ(table.Insert(nullptr), 0u);
  EXPECT_TRUE(table.Close(event));
}

TEST(HandleTableTest, ClosingOneHandleKeepsTheObjectForItsDuplicate) {
  auto& table = HandleTable::Get();
  auto object = std::make_shared<Plain>();
  std::weak_ptr<Plain> alive = object;
  // Moving the pointer in leaves the table with the only strong references. A copy kept here would
  // stop the weak pointer from expiring at the end.
  const uint32_t first = table.Insert(std::move(object));
  const uint32_t second = table.Duplicate(first);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_TRUE(table.Close(first));
  EXPECT_FALSE(table.Close(first)) << "a closed handle is unknown";
  EXPECT_EQ(table.LookupObject(first), nullptr);
  EXPECT_FALSE(alive.expired());
  // The pointers made in this line are temporaries and are gone before the second Close, so they
  // do not keep the object alive.
  EXPECT_EQ(table.Lookup<Plain>(second).get(), alive.lock().get());
  EXPECT_TRUE(table.Close(second));
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(table.Duplicate(second), 0u);
}

TEST(HandleTableTest, ClosedHandleValuesAreNotReusedAtOnce) {
  auto& table = HandleTable::Get();
  const uint32_t stale = table.Insert(std::make_shared<Plain>());
  EXPECT_TRUE(table.Close(stale));
  const uint32_t fresh = table.Insert(std::make_shared<Plain>());
  // If the value came back at once, a stale copy of the closed handle would name the new object.
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(table.LookupObject(stale), nullptr);
  EXPECT_TRUE(table.Close(fresh));
}

TEST(HandleTableTest, PseudoHandlesCannotBeClosed) {
  EXPECT_FALSE(HandleTable::Get().Close(vdk::kernel::kCurrentThreadHandle));
  EXPECT_FALSE(HandleTable::Get().Close(vdk::kernel::kCurrentProcessHandle));
  // No guest thread is bound here, so the current thread has no object.
  EXPECT_EQ(HandleTable::Get().LookupObject(vdk::kernel::kCurrentThreadHandle), nullptr);
}

}  // namespace
