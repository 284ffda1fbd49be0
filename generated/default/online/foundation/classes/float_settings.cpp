// The float settings' constructor and accessors.
#include "online/foundation/classes/float_settings.h"

#include <vdk/guest/guest.h>

#include "online/foundation/classes/classes_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

// Fills a small guest record and gives direct access to its one float; the caller picks the class
// through variant, and the field layout is the same for the three of them.
uint32_t FloatSettingInit(uint32_t object, SmallClass variant) {
  vdk::guest::Enter<"FloatSettingInit">();
  SmallClassReset(object, variant);
  FloatSettingRecord& setting = At<FloatSettingRecord>(object);
  setting.flag = 0;
  setting.word = 0;
  setting.index = kNoIndex;
  setting.words[0] = 0;
  setting.words[1] = 0;
  setting.value = kFloatSettingDefault;
  return object;
}

float FloatSettingGet(uint32_t object) {
  return At<FloatSettingRecord>(object).value;
}

void FloatSettingSet(uint32_t object, float value) {
  // Stored as given, with no range test.
  At<FloatSettingRecord>(object).value = value;
}

}  // namespace tavo::online::foundation
