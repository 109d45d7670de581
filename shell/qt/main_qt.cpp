#include "shell/program.h"

// The command line is not read: the toolkit is given the program's name alone.
int main() {
  const std::int32_t code = quorvel::RunProgram();
  quorvel::Shutdown();
  return code;
}
