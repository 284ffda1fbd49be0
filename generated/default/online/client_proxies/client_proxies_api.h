// The public operations of the protocol data types and client proxies (online framework subsystem 52), one header per
// topic.
#pragma once
#include "online/client_proxies/data_block_set_variables.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/client_call_methods.h"
#include "online/client_proxies/value_record_methods.h"
#include "online/client_proxies/value_record_classes.h"
#include "online/client_proxies/numbers_and_names_records.h"
#include "online/client_proxies/flag_name_id_records.h"
#include "online/client_proxies/word_records.h"
#include "online/client_proxies/byte_content_records.h"
#include "online/client_proxies/record_lists.h"
#include "online/client_proxies/word_variant_accessors.h"
#include "online/client_proxies/framework_name.h"
#include "online/client_proxies/protocol_host_accessors.h"
#include "online/client_proxies/call_framing.h"
#include "online/client_proxies/client_call_sending.h"
