// The framework collections' guest records (online framework subsystem 45), one header per
// topic.
#pragma once

#include "online/collections/collections_timer_records.h"
#include "online/collections/collections_file_records.h"
#include "online/collections/collections_socket_records.h"
#include "online/collections/collections_web_records.h"
#include "online/collections/collections_pool_records.h"
// Container elements: the deadline queue's entries.
#include "online/collections/collections_storage_records.h"
// Objects and results.
#include "online/collections/collections_objects_records.h"
#include "online/collections/collections_id_table_records.h"
#include "online/collections/collections_lookup_records.h"
