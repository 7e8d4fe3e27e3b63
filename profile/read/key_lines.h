// Reading the key lines of one key, or asking whether a section or a key is
// there at all, in one forward pass over the file as the reader makes it:
// the first section of a name is the one looked at, names compare ignoring
// ASCII case under the rules given, and a key line is a line with "=" or,
// where the rules let it name a key, a line of the name alone.
#pragma once

#include <string_view>

#include "platform/file_system.h"
#include "profile/rules/name_rules.h"
#include "profile/read/reader.h"

namespace quill::profile {

// Receives values one after another, each in runs of any size.
class ValueSink {
 public:
  virtual void put_value(std::string_view text) = 0;
  virtual void end_value() = 0;

 protected:
  ~ValueSink() = default;
};

// Gives out the value of every key line of key in the first section named
// section, in file order, as a read of that line alone would read it (an
// empty value for a line that holds nothing behind its "=", or no "=").
// Found when at least one such line is there.
ReadFound stream_all_values(platform::FileSystem& fs, const char* file, const char* section,
                            const char* key, ValueSink& out, NameRules rules);

// Found when file holds a section named section and, when key is given, a
// key line of key in the first section of that name, whatever its value.
ReadFound find_section_or_key(platform::FileSystem& fs, const char* file, const char* section,
                              const char* key, NameRules rules);

}  // namespace quill::profile
