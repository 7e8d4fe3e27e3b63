// Writes a CR LF profile of about the given number of MB: numbered sections
// of twenty keys each, then a section [Last] of ten keys: alpha, beta and
// key2 to key9. With utf16 after the file, the same text in UTF-16 LE behind
// its byte-order mark (twice the bytes).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool utf16 = false;

// Writes ASCII text as it is, or in UTF-16 LE.
void put(const std::string& text, std::FILE* out) {
  if (!utf16) {
    std::fwrite(text.data(), 1, text.size(), out);
    return;
  }
  std::string wide(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) wide[2 * i] = text[i];
  std::fwrite(wide.data(), 1, wide.size(), out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "utf16") == 0)) {
    std::fprintf(stderr, "usage: quill_make_profile MEGABYTES FILE [utf16]\n");
    return 2;
  }
  utf16 = argc == 4;
  const long long target = std::atoll(argv[1]) * 1024 * 1024;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  if (utf16) std::fputs("\xFF\xFE", out);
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
    put(block, out);
  }
  block = "[Last]\r\nalpha=1\r\nbeta=2\r\n";
  for (int key = 2; key < 10; ++key)
    block += "key" + std::to_string(key) + "=value " + std::to_string(key) + "\r\n";
  put(block, out);
  return std::fclose(out) == 0 ? 0 : 1;
}
