// Search, set, replace and remove over an arbitrary environment list in an
// area of arbitrary size, held in a heap block of exactly that size so that
// any byte read or written outside it is caught. The results and the bytes
// are checked against the list's plain meaning: entries up to the empty one;
// a set drops the first entry that begins with "NAME=" and, for a non-empty
// value, appends NAME=value when the new list fits; bytes behind both the old
// and the new list are never touched.
//
// Input: name and value (each a length byte and bytes), then the area's bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/parent_environment.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"

namespace {

using namespace quill::fuzz;

struct List {
  std::vector<std::string> entries;
  std::vector<std::size_t> starts;
  std::size_t end = 0;  // one past the terminating NUL
};

std::optional<List> parse(std::string_view area) {
  List list;
  std::size_t at = 0;
  while (at < area.size()) {
    if (area[at] == '\0') {
      list.end = at + 1;
      return list;
    }
    std::size_t nul = area.find('\0', at);
    if (nul == std::string_view::npos) return std::nullopt;
    list.entries.emplace_back(area.substr(at, nul - at));
    list.starts.push_back(at);
    at = nul + 1;
  }
  return std::nullopt;
}

// Index of the first entry that begins with key, or the entry count.
std::size_t first_match(const List& list, std::string_view key) {
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    if (std::string_view(list.entries[i]).substr(0, key.size()) == key) return i;
  return list.entries.size();
}

std::string bytes_of(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const std::string& e : entries) bytes += e + '\0';
  return bytes + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string name = input.take_text();
  const std::string value = input.take_text();
  std::string_view original = input.take_rest();
  if (original.size() > 0xFFFF) original = original.substr(0, 0xFFFF);
  const std::string key = name + "=";

  const std::optional<List> list = parse(original);
  const std::size_t n = original.size();
  std::unique_ptr<char[]> area(new char[n]);  // exactly n bytes, none to spare
  std::memcpy(area.get(), original.data(), n);

  // The search alone.
  char* stop = quill::env::env_find_variable(area.get(), static_cast<std::uint16_t>(n), key.c_str());
  if (!list) {
    check(stop == nullptr, "an unterminated list gives no search position");
  } else {
    const std::size_t match = first_match(*list, key);
    const std::size_t expected = match < list->entries.size() ? list->starts[match] : list->end - 1;
    check(stop == area.get() + expected, "the search stops at the first match or the end");
  }
  check(std::memcmp(area.get(), original.data(), n) == 0, "a search changes nothing");

  const std::int16_t result =
      quill::env::set_list_variable(std::span<char>(area.get(), n), name.c_str(), value.c_str());
  const std::string_view now(area.get(), n);
  if (!list) {
    check(result == 0 && now == original, "an unterminated list is refused untouched");
    return 0;
  }
  std::vector<std::string> entries = list->entries;
  const std::size_t match = first_match(*list, key);
  if (match < entries.size()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(match));
  if (!value.empty()) entries.push_back(name + "=" + value);
  const std::string expected = bytes_of(entries);
  if (!value.empty() && expected.size() > n) {
    check(result == 0 && now == original, "a set that does not fit is refused untouched");
    return 0;
  }
  check(result == 1, "a set that fits succeeds");
  check(now.substr(0, expected.size()) == expected, "the list holds the set entry last");
  const std::size_t untouched_from = std::max(expected.size(), list->end);
  check(now.substr(untouched_from) == original.substr(untouched_from),
        "nothing behind the lists is written");
  return 0;
}
