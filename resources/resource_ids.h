/* Resource names and ids of the program, shared by the resource script and the code. */
#pragma once

#define QUORVEL_ICON_NAME "DEFAULT_ICON"
#define QUORVEL_BANNER_ID 101
