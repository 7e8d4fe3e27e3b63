// Reading profiles: values, key lists, section lists and whole sections,
// each in one forward pass over the file through the host's file services
// passed in. A line is one line however long it is. The bounded forms take
// sizes of any width, for callers that grow their buffers until a list fits;
// the 16-bit interface in profile.h is built on them. The streaming forms
// hand text on as it is read, so values of any length pass in constant
// memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/file_system.h"
#include "profile/rules/name_rules.h"

namespace quill::profile {

// Where streamed text goes; it receives the text in runs of any size.
class TextSink {
 public:
  virtual void put(std::string_view text) = 0;

 protected:
  ~TextSink() = default;
};

// Receives the entries of a section, one key line after another.
class SectionSink {
 public:
  // An entry begins: its key name, whole.
  virtual void begin_entry(std::string_view name) = 0;
  // The next run of the entry's value.
  virtual void put_value(std::string_view text) = 0;
  virtual void end_entry() = 0;

 protected:
  ~SectionSink() = default;
};

// What a read found, and whether a read error cut the file short before the
// answer was settled (then the answer covers only the text before it). A
// missing file holds nothing; one that is there but could not be opened
// gives the host's error in unopened.
struct ReadFound {
  bool found = false;
  bool read_failed = false;
  platform::HostError unopened = platform::HostError::none;
  // Reads as found, for callers that want that alone.
  operator bool() const { return found; }
};
struct ReadCount {
  std::size_t count = 0;
  bool read_failed = false;
  platform::HostError unopened = platform::HostError::none;
  // Reads as the count, for callers that want that alone.
  operator std::size_t() const { return count; }
};

// Why a file could not be opened for a read, where it is there: none for
// a missing file, which holds nothing.
inline platform::HostError unopened_error(platform::HostError open_error) {
  return open_error == platform::HostError::not_found ? platform::HostError::none : open_error;
}

// Streams the value of key in section to out. Not found when the file can't
// be opened (unopened saying why, where it is there), the section or key is
// missing or empty, or the key has no value (nothing then reaches out).
ReadFound stream_value(platform::FileSystem& fs, const char* file, const char* section,
                       const char* key, TextSink& out, NameRules rules);

// Gives out one entry for every key line of the first section named section
// (names compared ignoring ASCII case), in file order and duplicates
// included, each with its name and that line's own value as the rules read
// it (empty for an empty value). Bare key lines and key lines with an empty
// name give no entry. One pass, so a pipe works too, and values of any
// length pass in constant memory. True when the section holds at least one
// key line.
ReadFound stream_section(platform::FileSystem& fs, const char* file, const char* section,
                         SectionSink& out, NameRules rules);

// As profile_get_string; the result is the length as described there.
ReadCount get_string(platform::FileSystem& fs, const char* section, const char* key,
                     const char* default_value, char* buffer, std::size_t size, const char* file,
                     NameRules rules);
// As profile_list_keys: the bytes stored, or size when the buffer filled.
ReadCount list_keys(platform::FileSystem& fs, const char* section, char* buffer, std::size_t size,
                    const char* file, NameRules rules);
// As profile_list_sections: the number of header lines. The list always
// ends with its closing NUL inside the buffer; buffer[size - 1] is written
// only when the list filled the buffer.
ReadCount list_sections(platform::FileSystem& fs, char* buffer, std::size_t size, const char* file,
                        NameRules rules);

// Copies source up to its NUL but at most n bytes, NUL-fills the rest of n
// bytes, and terminates at n - 1.
void copy_bounded(char* destination, const char* source, std::size_t n);

}  // namespace quill::profile
