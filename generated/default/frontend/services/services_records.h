// The platform services' records, by topic: the callables, tasks and the game session; the
// platform object and the online services holder; the sign-in block; the save content and device
// records; the statistics; the achievements and the friend list.
#pragma once

#include "frontend/services/achievements_records.h"
#include "frontend/services/platform_records.h"
#include "frontend/services/save_content_records.h"
#include "frontend/services/signin_records.h"
#include "frontend/services/stats_records.h"
#include "frontend/services/tasks_records.h"
