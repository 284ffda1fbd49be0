// Guest records of the sound engine's script interpreter.
#pragma once
