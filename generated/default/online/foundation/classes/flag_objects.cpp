// The flag objects' constructors and destructor body.
#include "online/foundation/classes/flag_objects.h"

#include <vdk/guest/guest.h>

#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/classes_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

// Sets up small guest objects of a table and a flag byte, the derived class by running the base
// constructor and then replacing its table.
uint32_t FlagObjectBaseInit(uint32_t object) {
  vdk::guest::Enter<"FlagObjectBaseInit">();
  SmallClassReset(object, SmallClass::kFlagObjectBase);
  At<FlagObjectRecord>(object).flag = 0;
  return object;
}

uint32_t FlagObjectInit(uint32_t object) {
  vdk::guest::Enter<"FlagObjectInit">();
  FlagObjectBaseInit(object);
  // Has to follow the base call, which stored the base table in the same word.
  SmallClassReset(object, SmallClass::kFlagObject);
  return object;
}

void FlagObjectBaseReset(uint32_t object) {
  vdk::guest::Enter<"FlagObjectBaseReset">();
  // The flag keeps its value; just the table changes.
  SmallClassReset(object, SmallClass::kFlagObjectBase);
}

uint32_t FlagRecordInit(uint32_t object) {
  vdk::guest::Enter<"FlagRecordInit">();
  SmallClassReset(object, SmallClass::kFlagRecord);
  At<FlagObjectRecord>(object).flag = 0;
  return object;
}

}  // namespace tavo::online::foundation
