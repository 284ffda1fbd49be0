// Variant copy and text form.
#include "online/shared_objects/texts/variant_text.h"

#include <bit>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/tagged_value.h"
#include "online/foundation/numbers/numbers_records.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/texts/date_time_text.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {

// Copies a tagged value into raw storage and appends a tagged value to a text builder. The copy
// clears the target's tag first, because the assignment would otherwise act on whatever tag the
// raw memory held. The append picks the builder call by the tag and reads the same 64-bit value
// field differently for each numeric kind.
uint32_t VariantCopyInit(uint32_t dst, uint32_t src) {
  vdk::guest::Enter<"VariantCopyInit">();
  vdk::guest::At<foundation::Variant>(dst).type = 0;
  return collections::VariantAssign(dst, src);
}

uint32_t TextBuilderAppendVariant(uint32_t builder, uint32_t variant) {
  vdk::guest::Enter<"TextBuilderAppendVariant">();
  const foundation::Variant& v = vdk::guest::At<foundation::Variant>(variant);
  const uint64_t value = v.value;
  switch (static_cast<uint32_t>(v.type)) {
    case 1:  // the 64-bit plain form B
      foundation::TextBuilderAppendInteger64Alt(builder, value);
      break;
    case 2:
      // The bits are reinterpreted, not converted: 0x3FF0000000000000 is 1.0.
      foundation::TextBuilderAppendReal(builder, std::bit_cast<double>(value));
      break;
    case 3:
      // The boolean is the value's top byte, the first in big-endian memory: 0x0100000000000000
      // gives 1.
      foundation::TextBuilderAppendBool(builder, static_cast<uint32_t>(value >> 56));
      break;
    case 4: {
      vdk::guest::StackLocal<vdk::be_u32> copy;
      collections::VariantGetString(copy.address(), variant);
      // A string without characters is skipped; otherwise the builder reads the copy before it is
      // destroyed.
      if (*copy != 0) foundation::TextBuilderAppendString(builder, *copy);
      strings::StringDestroy(copy.address());
      break;
    }
    case 5:
      AppendDateTimeText(builder, variant);
      break;
    case 6:  // the 64-bit plain form A
      foundation::TextBuilderAppendInteger64(builder, static_cast<int64_t>(value));
      break;
    default:
      break;
  }
  return builder;
}

}  // namespace tavo::online::shared_objects
