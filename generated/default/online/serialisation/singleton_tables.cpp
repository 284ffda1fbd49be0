// Stand-ins until the definitions land.
#include "online/serialisation/singleton_tables.h"

#include <cstdlib>

namespace tavo::online::serialisation {

[[gnu::weak]] bool RegisterSlot(uint32_t /*table*/, uint32_t /*object*/, uint32_t /*slot*/) {
  std::abort();
}
[[gnu::weak]] bool ClearSlot(uint32_t /*table*/, uint32_t /*object*/, uint32_t /*slot*/) {
  std::abort();
}
[[gnu::weak]] uint32_t ConstructInstanceSlotTable(uint32_t /*table*/, uint32_t /*object*/, uint32_t /*slot*/) {
  std::abort();
}
[[gnu::weak]] void CreateInstanceTables(uint32_t /*singleton_table*/, uint32_t /*count*/) {
  std::abort();
}
[[gnu::weak]] bool FreeInstanceTable(uint32_t /*singleton_table*/, uint32_t /*instance*/) {
  std::abort();
}
[[gnu::weak]] uint32_t FindInstanceOfObject(uint32_t /*singleton_table*/, uint32_t /*object*/, uint32_t /*slot*/) {
  std::abort();
}
[[gnu::weak]] bool RegisterInstanceSlot(uint32_t /*singleton_table*/, uint32_t /*object*/, uint32_t /*slot*/,
                          uint32_t /*instance*/) {
  std::abort();
}
[[gnu::weak]] bool RegisterSlotObject(uint32_t /*singleton_table*/, uint32_t /*object*/, uint32_t /*slot*/,
                        uint32_t /*instance*/) {
  std::abort();
}
[[gnu::weak]] bool ClearInstanceSlot(uint32_t /*singleton_table*/, uint32_t /*object*/, uint32_t /*slot*/,
                       uint32_t /*instance*/) {
  std::abort();
}
[[gnu::weak]] bool ClearInstanceSlotEntry(uint32_t /*singleton_table*/, uint32_t /*object*/, uint32_t /*slot*/,
                            uint32_t /*instance*/) {
  std::abort();
}
[[gnu::weak]] void CreateInstanceTables(uint32_t /*count*/) {
  std::abort();
}
[[gnu::weak]] bool DestroyInstanceTable(uint32_t /*instance*/) {
  std::abort();
}
[[gnu::weak]] uint32_t FindObjectInstance(uint32_t /*object*/, uint32_t /*slot*/) {
  std::abort();
}
[[gnu::weak]] void DestroyInstanceTables() {
  std::abort();
}
[[gnu::weak]] bool SetFrameworkInstanceCount(uint32_t /*count*/) {
  std::abort();
}
[[gnu::weak]] bool LeaveMultiInstanceMode() {
  std::abort();
}
[[gnu::weak]] uint32_t GetCurrentInstanceNumber() {
  std::abort();
}
[[gnu::weak]] void UseCoreInstance(uint32_t /*core*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetSlotObject(uint32_t /*slot*/) {
  std::abort();
}
[[gnu::weak]] void ReleaseFrameworkRoot() {
  std::abort();
}
[[gnu::weak]] uint32_t GetMasterLock() {
  std::abort();
}
[[gnu::weak]] uint32_t SetPerInstanceShort(uint32_t /*variable*/, uint32_t /*value*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetIndexedInstanceEntry(uint32_t /*object*/) {
  std::abort();
}

}  // namespace tavo::online::serialisation
