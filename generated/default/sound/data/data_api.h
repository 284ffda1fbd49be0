// The sound engine's data: the database, banks and bank lists; what other subsystems call.
#pragma once
