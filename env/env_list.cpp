#include "env/env_list.h"

#include <algorithm>

namespace quill::env {

namespace {

// One past the NUL that ends the entry starting at begin; empty when that NUL
// does not lie inside the area.
std::optional<std::size_t> entry_end(std::span<const char> area, std::size_t begin) {
  auto nul = std::find(area.begin() + static_cast<std::ptrdiff_t>(begin), area.end(), '\0');
  if (nul == area.end()) return std::nullopt;
  return static_cast<std::size_t>(nul - area.begin()) + 1;
}

bool entry_starts_with(std::span<const char> area, std::size_t begin, std::size_t end,
                       std::string_view key) {
  // The entry's NUL never equals a key byte, so an entry shorter than the key
  // fails on a differing byte without a separate length test.
  if (end - begin < key.size()) return false;
  return std::equal(key.begin(), key.end(), area.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

std::optional<ListSearch> search_list(std::span<const char> area, std::string_view key) {
  ListSearch found;
  bool stopped = false;
  std::size_t position = 0;
  // The whole list is walked even after a match: a list that runs off the end
  // of the area is refused before anything is reported or changed.
  while (true) {
    if (position >= area.size()) return std::nullopt;
    if (area[position] == '\0') {
      if (!stopped) found.stop = found.entry_end = position;
      found.list_end = position + 1;
      return found;
    }
    std::optional<std::size_t> end = entry_end(area, position);
    if (!end) return std::nullopt;
    if (!stopped && entry_starts_with(area, position, *end, key)) {
      stopped = found.matched = true;
      found.stop = position;
      found.entry_end = *end;
    }
    position = *end;
  }
}

std::size_t list_size_after(const ListSearch& found, std::size_t entry_length) {
  return found.list_end - (found.entry_end - found.stop) + entry_length;
}

bool edit_list(std::span<char> area, const ListSearch& found, std::string_view name,
               std::string_view value) {
  const std::size_t entry_length = value.empty() ? 0 : name.size() + 1 + value.size() + 1;
  if (!value.empty() && list_size_after(found, entry_length) > area.size()) return false;

  std::size_t terminator = found.list_end - 1;
  if (found.matched) {
    // Move the entries behind the match and the terminating NUL up over it.
    std::copy(area.begin() + static_cast<std::ptrdiff_t>(found.entry_end),
              area.begin() + static_cast<std::ptrdiff_t>(found.list_end),
              area.begin() + static_cast<std::ptrdiff_t>(found.stop));
    terminator -= found.entry_end - found.stop;
  }
  if (!value.empty()) {
    auto out = area.begin() + static_cast<std::ptrdiff_t>(terminator);
    out = std::copy(name.begin(), name.end(), out);
    *out++ = '=';
    out = std::copy(value.begin(), value.end(), out);
    *out++ = '\0';
    *out = '\0';
  }
  return true;
}

}  // namespace quill::env
