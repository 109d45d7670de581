/* Resource names and ids of the program, shared by the resource script and the code. */
#pragma once

#define QUORVEL_ICON_NAME "DEFAULT_ICON"
#define QUORVEL_BANNER_ID 101
#define QUORVEL_SKIN_LIBRARY_ID 300
/* The built-in skins 1 to 33 carry the ids QUORVEL_FIRST_SKIN_ID to QUORVEL_FIRST_SKIN_ID + 32. */
#define QUORVEL_FIRST_SKIN_ID 201
