// Guest records of the sound engine's database, banks and bank lists.
#pragma once

#include "sound/data/bank_list_records.h"
#include "sound/data/bank_registry_records.h"
#include "sound/data/database_containers_records.h"
#include "sound/data/sound_bank_records.h"
#include "sound/data/sound_database_records.h"
