// Plays the other program of the start signal: makes the shared memory object with known
// bytes, shows what it holds, and removes it.
//   shm_peer create NAME SIZE   a new object (never an existing one), byte i = 0x11 + i
//   shm_peer dump NAME          "size <n>" and its bytes in hex on one line
//   shm_peer unlink NAME        removes it; a missing object is no error
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static int Fail(const char* what, const char* name) {
  fprintf(stderr, "shm_peer: %s %s: %s\n", what, name, strerror(errno));
  return 1;
}

static int Create(const char* name, long size) {
  int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return Fail("create", name);
  if (ftruncate(fd, size) != 0) return Fail("size", name);
  if (size > 0) {
    unsigned char* bytes = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (bytes == MAP_FAILED) return Fail("map", name);
    for (long i = 0; i < size; ++i) bytes[i] = (unsigned char)(0x11 + i);
    munmap(bytes, (size_t)size);
  }
  close(fd);
  return 0;
}

static int Dump(const char* name) {
  int fd = shm_open(name, O_RDONLY, 0);
  if (fd < 0) return Fail("open", name);
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail("stat", name);
  printf("size %lld\n", (long long)st.st_size);
  if (st.st_size > 0) {
    unsigned char* bytes = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
    if (bytes == MAP_FAILED) return Fail("map", name);
    for (off_t i = 0; i < st.st_size; ++i) printf("%02x", bytes[i]);
    munmap(bytes, (size_t)st.st_size);
  }
  putchar('\n');
  close(fd);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "create") == 0) return Create(argv[2], atol(argv[3]));
  if (argc == 3 && strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  if (argc == 3 && strcmp(argv[1], "unlink") == 0) {
    return shm_unlink(argv[2]) == 0 || errno == ENOENT ? 0 : Fail("unlink", argv[2]);
  }
  fprintf(stderr, "usage: shm_peer create NAME SIZE | dump NAME | unlink NAME\n");
  return 2;
}
