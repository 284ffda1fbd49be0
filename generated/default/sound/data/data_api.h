// The sound engine's data: the database, banks and bank lists; what other subsystems call.
#pragma once

#include "sound/data/bank_api.h"
#include "sound/data/bank_list_api.h"
#include "sound/data/bank_registry_api.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/database_containers_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_bank_api.h"
#include "sound/data/sound_database_api.h"
