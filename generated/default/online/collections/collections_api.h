// The framework collections' public operations, part 1 (online framework subsystem 45), one
// header per topic.
#pragma once

#include "online/collections/hex_text.h"
#include "online/collections/string_conversions.h"
#include "online/collections/tagged_value.h"
#include "online/collections/text_utilities.h"
