// The timed text objects' globals and image data beside the text slot table of the object layer.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/typed_values/node_transform_records.h"

namespace tavo::script::queries {

// Screen placement's views: the engine's view records (+8 and +12 the view's size in whole
// units).
inline constexpr auto kTextViews = typed_values::kViewRecords;
inline constexpr uint32_t kTextViewSize = typed_values::kViewRecordSize;
// Image data: the view size scale of the third axis and the text shown for a value without one.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTextViewDepthScale{0x820108D4};
inline constexpr uint32_t kMissingTextText = 0x82015024;

// The longest expanded text, with its zero: placeholders expand up to it and no further.
inline constexpr uint32_t kExpandedTextSize = 256;

}  // namespace tavo::script::queries
