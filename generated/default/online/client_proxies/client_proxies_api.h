// The public operations of the protocol data types and client proxies (online framework subsystem 52), one header per
// topic.
#pragma once
#include "online/client_proxies/data_block_set_variables.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/client_call_methods.h"
#include "online/client_proxies/call_framing.h"
#include "online/client_proxies/word_variant_records.h"
#include "online/client_proxies/framework_name.h"
#include "online/client_proxies/protocol_host_accessors.h"
