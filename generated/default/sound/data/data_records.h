// Guest records of the sound engine's database, banks and bank lists.
#pragma once
