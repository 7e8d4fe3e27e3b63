// The environment list: entries "NAME=value", each followed by a NUL, ended by
// one more NUL, held from the first byte of a fixed-size byte area. These
// operations reach only that area and never touch a byte at or beyond its end.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quill::env {

// Where a search of the list stopped and how the list lies around it.
struct ListSearch {
  std::size_t stop = 0;  // first byte of the matching entry, or the terminating NUL
  bool matched = false;
  std::size_t entry_end = 0;  // one past the matching entry's NUL; equals stop without a match
  std::size_t list_end = 0;   // one past the terminating NUL: the bytes the list occupies
};

// Walks the list from its first byte and stops at the first entry that begins
// with key (compared byte for byte), or at the terminating NUL. Empty when the
// list is not terminated inside the area (which includes an area of 0 bytes).
std::optional<ListSearch> search_list(std::span<const char> area, std::string_view key);

// The bytes the list occupies, terminating NUL included, once the matching
// entry is dropped and an entry of entry_length bytes (its NUL included) is
// added at the end.
std::size_t list_size_after(const ListSearch& found, std::size_t entry_length);

// Drops the matching entry (the entries behind it move up in order) and, when
// value is not empty, appends name=value as the last entry. Returns false and
// leaves the area as it was when the new list would not fit. found must come
// from search_list over this same area.
bool edit_list(std::span<char> area, const ListSearch& found, std::string_view name,
               std::string_view value);

}  // namespace quill::env
