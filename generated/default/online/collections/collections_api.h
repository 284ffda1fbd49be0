// The framework collections' public operations, part 1 (online framework subsystem 45), one
// header per topic.
#pragma once

// Objects and results: named objects, string-holding records, text values, timed states and the
// destructors of shared classes.
#include "online/collections/named_objects.h"
#include "online/collections/shared_class_destructors.h"
#include "online/collections/string_records.h"
#include "online/collections/text_value.h"
#include "online/collections/timed_state.h"
