// Stands in for xdg-open in the end-to-end tests. The session copies it to <session>/bin,
// first on PATH; each start leaves one file in <session>/opened holding the exact bytes of
// its arguments, so the test sees what the program passed, byte for byte:
//   argc <n>
//   ppid <parent's pid>
//   <argument 0 in hex>
//   ...
//   envc <n>
//   <each NAME=value of its environment in hex>
// The folder comes from where the copy lies, not from the environment: the program under
// test decides what environment its child gets.
#define _GNU_SOURCE
#include <libgen.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static void put_hex(FILE* file, const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p != 0; ++p) {
    fprintf(file, "%02x", *p);
  }
  fputc('\n', file);
}

int main(int argc, char** argv) {
  char exe[PATH_MAX] = {0};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return 1;
  char* session = dirname(dirname(exe));
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char part[PATH_MAX + 64], done[PATH_MAX + 64];
  snprintf(part, sizeof part, "%s/opened/.%d", session, (int)getpid());
  // Named by the time of the start, so that sorting the names gives the order of starts.
  snprintf(done, sizeof done, "%s/opened/%010lld.%09ld-%d", session, (long long)now.tv_sec,
           now.tv_nsec, (int)getpid());
  FILE* file = fopen(part, "w");
  if (file == NULL) return 1;
  fprintf(file, "argc %d\nppid %d\n", argc, (int)getppid());
  for (int i = 0; i < argc; ++i) put_hex(file, argv[i]);
  int envc = 0;
  while (environ[envc] != NULL) ++envc;
  fprintf(file, "envc %d\n", envc);
  for (int i = 0; i < envc; ++i) put_hex(file, environ[i]);
  // Written whole before it is seen: the test never reads half a record.
  if (fclose(file) != 0 || rename(part, done) != 0) return 1;
  return 0;
}
