// The container layer's guest records (online framework subsystem 46), one header per
// topic.
#pragma once

#include "online/containers/containers_element_records.h"
