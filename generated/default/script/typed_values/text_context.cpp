// The text context's initialiser.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/own_entries.h>

#include "script/typed_values/text_context_api.h"

namespace tavo::script::typed_values {

// The caller supplies the 64 writable bytes at context; their earlier contents are lost.
void InitTextContext(uint32_t context) {
  vdk::guest::Enter(kInitTextContext);
  // The clear has to come first: both stores below land inside this range, so a later clear would
  // wipe them.
  vdk::crt::Memset(context, 0, kTextContextSize);
  vdk::guest::At<vdk::be_u32>(context + kTextContextOperation) = kTextOperationRoutine;
  vdk::guest::At<vdk::be_u32>(context + kTextContextCharacterSearch) =
      vdk::own::kCrtRoutines.Address(0);
}
VDK_GUEST_FUNCTION(kInitTextContext, InitTextContext);

}  // namespace tavo::script::typed_values
