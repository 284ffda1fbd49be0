// The framework collections' public operations (online framework subsystem 45), one header per
// topic.
#pragma once

// Time and numbers: the interval timer and timed operation completion.
#include "online/collections/interval_timer.h"
#include "online/collections/timed_operation_completion.h"
// Web: URL parts, proxy settings, request options and header lines.
#include "online/collections/http_request_options.h"
#include "online/collections/proxy_settings.h"
#include "online/collections/url_parts.h"
// Files: path texts, the framework's files and the line log.
#include "online/collections/file_paths.h"
// Sockets: I/O slot removal and release, endpoint texts.
#include "online/collections/socket_slots.h"
// Secrets: strings wiped before they are freed.
#include "online/collections/secret_strings.h"
#include "online/collections/fixed_block_pools.h"
// Container storage: the pool chunk policy and the critical-section block release.
#include "online/collections/container_storage.h"
#include "online/collections/container_trees.h"
#include "online/collections/container_lists.h"
// Objects and results: named objects, string-holding records, text values and the destructors
// of shared classes.
#include "online/collections/named_objects.h"
#include "online/collections/shared_class_destructors.h"
#include "online/collections/string_records.h"
#include "online/collections/text_value.h"
// Text: string conversions, the tagged value, hex text and small text utilities.
#include "online/collections/hex_text.h"
#include "online/collections/string_conversions.h"
#include "online/collections/tagged_value.h"
#include "online/collections/text_utilities.h"
// Lookups of the connection layer.
#include "online/collections/connection_lookups.h"
// Id tables and object-holding maps.
#include "online/collections/id_tables.h"
