// The parameter object's base part: value access without an entry of its own.
#include <vdk/guest/guest.h>

#include "sound/framework/sound_parameter_api.h"

namespace tavo::sound::framework {

uint32_t SoundParameterGetValuePtrCopy(uint32_t parameter) {
  vdk::guest::Enter<"SoundParameterGetValuePtrCopy">();
  kNotifyParameterRead(parameter);
  return parameter + offsetof(SoundParameter, value);
}

}  // namespace tavo::sound::framework
