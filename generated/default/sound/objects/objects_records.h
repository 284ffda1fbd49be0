// Guest records of the sound engine's stored data objects.
#pragma once
