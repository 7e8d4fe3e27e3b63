// Writes a CR LF profile of about the given number of MB: numbered sections
// of twenty keys each, then a section [Last] of ten keys: alpha, beta and
// key2 to key9.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quill_make_profile MEGABYTES FILE\n");
    return 2;
  }
  const long long target = std::atoll(argv[1]) * 1024 * 1024;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  std::string block;
  long long written = 0;
  unsigned seed = 12345;
  for (long section = 0; written < target; ++section) {
    block = "[Section" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 20; ++key) {
      seed = seed * 1103515245u + 12345u;
      block += "key" + std::to_string(key) + "=value " + std::to_string(seed % 1000000) +
               " of section " + std::to_string(section) + "\r\n";
    }
    block += "\r\n";
    written += static_cast<long long>(block.size());
    std::fwrite(block.data(), 1, block.size(), out);
  }
  std::fputs("[Last]\r\nalpha=1\r\nbeta=2\r\n", out);
  for (int key = 2; key < 10; ++key) std::fprintf(out, "key%d=value %d\r\n", key, key);
  return std::fclose(out) == 0 ? 0 : 1;
}
