// The method tables of the foundation's small classes (classes_records.h). Every class has its
// own table; its slot 0 is its deleting destructor (object, flags): its destructor body, then
// FrameworkDelete when bit 0 of the flags is set. A destructor body only puts back the table of
// the class it names. The classes' constructors and members are in their topic headers.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The small classes of the foundation whose table has slot 0 only.
enum class SmallClass : uint32_t {
  kFlagObjectBase = 0,  // its slot 0 is also DeleteFlagObject (the one-flag base object's)
  kFlagObject,
  kRecursiveOwner,
  kOwningHolder,
  kCountedStub,
  kCountedStubWithLimit,
  kCountedStubWithIndex,
  kCountedStubB,
  kCountedValueCell,
  kDualBaseInterface,  // the dual-base object's first part
  kFloatSetting,
  kFloatSettingA,
  kFloatSettingB,
  kInterfaceBaseA,  // the base of the dual-base object's first part
  kInterfaceBaseB,
  kInterfaceBaseC,
  kFlagRecord,
  kFileClassA,  // three classes beside the platform file, with their tables only
  kFileClassB,
  kFileClassC,
  kCount,
};

// The class's method table.
uint32_t SmallClassTable(SmallClass cls);
// The destructor body: the class's table back.
void SmallClassReset(uint32_t object, SmallClass cls);

// The table of the dual-base object's counted part (dual_base_object.h): slot 0 deletes the
// whole object, slots 1 and 2 are the reference-counted base's AddRef and Release.
uint32_t DualBaseObjectCountedTable();

}  // namespace tavo::online::foundation
