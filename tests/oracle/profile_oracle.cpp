// Prints what the Windows profile functions read from one file, in the same
// text form as the trim-mode dump of the test suite:
//
//   sections            the section list, one <name> per line
//   [<section>]         for each distinct listed section: its key list and,
//   <key>=<value>       for each distinct key, the value looked up by name
//   ?<section>|<key>=<value>   one line per extra lookup given on the
//                              command line as section|key
//
// A value not found prints as empty, as the read command does with its
// empty default. Usage: profile_oracle FILE [section|key ...]
// A FILE beginning with "/" is taken as a host path under drive Z:.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int list_size = 1 << 20;
constexpr int value_size = 1 << 20;

char list_buffer[list_size];
char keys_buffer[list_size];
char value_buffer[value_size];

void print_name(const char* name) {
  std::fputc('<', stdout);
  std::fputs(name, stdout);
  std::fputc('>', stdout);
}

void print_value(const char* section, const char* key, const char* file) {
  GetPrivateProfileStringA(section, key, "", value_buffer, value_size, file);
  std::fputs(value_buffer, stdout);
  std::fputc('\n', stdout);
}

// True when name occurs in the NUL-separated list before position end.
bool listed_before(const char* list, const char* end, const char* name) {
  for (const char* p = list; p < end && *p; p += std::strlen(p) + 1)
    if (lstrcmpiA(p, name) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  char file[MAX_PATH * 4];
  if (argc < 2) {
    std::fputs("usage: profile_oracle FILE [section|key ...]\n", stderr);
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  if (argv[1][0] == '/') {
    std::snprintf(file, sizeof file, "Z:%s", argv[1]);
    for (char* p = file; *p; ++p)
      if (*p == '/') *p = '\\';
  } else {
    std::snprintf(file, sizeof file, "%s", argv[1]);
  }

  GetPrivateProfileSectionNamesA(list_buffer, list_size, file);
  std::fputs("sections\n", stdout);
  for (const char* s = list_buffer; *s; s += std::strlen(s) + 1) {
    print_name(s);
    std::fputc('\n', stdout);
  }
  for (const char* s = list_buffer; *s; s += std::strlen(s) + 1) {
    if (listed_before(list_buffer, s, s)) continue;
    std::fputc('[', stdout);
    print_name(s);
    std::fputs("]\n", stdout);
    GetPrivateProfileStringA(s, NULL, "", keys_buffer, list_size, file);
    for (const char* k = keys_buffer; *k; k += std::strlen(k) + 1) {
      if (listed_before(keys_buffer, k, k)) continue;
      print_name(k);
      std::fputc('=', stdout);
      print_value(s, k, file);
    }
  }
  for (int i = 2; i < argc; ++i) {
    char* bar = std::strchr(argv[i], '|');
    if (!bar) continue;
    *bar = '\0';
    std::fputc('?', stdout);
    print_name(argv[i]);
    std::fputc('|', stdout);
    print_name(bar + 1);
    std::fputc('=', stdout);
    print_value(argv[i], bar + 1, file);
  }
  return 0;
}
