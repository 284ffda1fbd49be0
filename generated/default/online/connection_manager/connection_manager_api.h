// The public operations of the connection manager (online framework subsystem 50), one header per
// topic.
#pragma once
#include "online/connection_manager/string_records.h"
