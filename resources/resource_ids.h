/* Resource names and ids of the program, shared by the resource script and the code. */
#pragma once

#define QUORVEL_ICON_NAME "DEFAULT_ICON"
#define QUORVEL_BANNER_ID 101
#define QUORVEL_SKIN_LIBRARY_ID 300
/* Built-in skin n carries the id QUORVEL_FIRST_SKIN_ID + n - 1 (resources/CMakeLists.txt). */
#define QUORVEL_FIRST_SKIN_ID 201
