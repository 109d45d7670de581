// Loads the library named on the command line by its bare name, as a program's search
// would find it: exit 0 if it was found and loaded, 1 if not.
#include <windows.h>

int main(int argc, char** argv) {
  return argc > 1 && LoadLibraryA(argv[1]) != nullptr ? 0 : 1;
}
