// Uses the installed library as another program would: reads a value of a
// profile, writes another, and reads it back.
//   orbis_consumer PROFILE
#include <orbis/profile.h>
#include <orbis/env/parent_environment.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orbis_consumer PROFILE\n");
    return 2;
  }
  const char* file = argv[1];
  char title[128];
  std::int16_t length = profile_get_string("Main", "Title", "(none)", title, sizeof title, file);
  std::printf("Title=%s (%d)\n", title, length);

  if (profile_write("Main", "Checked", "yes", file) != 3) {
    std::fprintf(stderr, "the write failed\n");
    return 1;
  }
  char checked[16];
  profile_get_string("Main", "Checked", "", checked, sizeof checked, file);
  std::printf("Checked=%s\n", checked);

  // The environment interface links too; without a DOS memory image no
  // interpreter's block is found.
  std::printf("block %s\n", env_locate_block() ? "found" : "not found");
  return std::strcmp(checked, "yes") == 0 ? 0 : 1;
}
