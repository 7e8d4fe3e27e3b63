// What the writer tests share: every entry point as one callable shape, and
// a fixture that checks the write mode is at rest after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace quill::profile::test {

using Names = std::vector<std::string>;  // a directory listing, sorted

using Write = std::function<std::int16_t(const char* section, const char* key, const char* value,
                                         const char* file)>;

struct EntryPoint {
  const char* name;
  Write call;
};

// Every entry point, called as (section, key, value, file); those without a
// value or key drop what they don't take.
inline const std::vector<EntryPoint>& entry_points() {
  static const std::vector<EntryPoint> all = {
      {"profile_write", profile_write},
      {"profile_insert", profile_insert},
      {"profile_append", profile_append},
      {"profile_write_quoted", profile_write_quoted},
      {"profile_write_blind", profile_write_blind},
      {"profile_write_pair", profile_write_pair},
      {"profile_comment_key",
       [](const char* s, const char* k, const char*, const char* f) { return profile_comment_key(s, k, f); }},
      {"profile_delete_pair", profile_delete_pair},
      {"profile_comment_pair", profile_comment_pair},
      {"profile_delete_key",
       [](const char* s, const char* k, const char*, const char* f) { return profile_delete_key(s, k, f); }},
      {"profile_delete_section",
       [](const char* s, const char*, const char*, const char* f) { return profile_delete_section(s, f); }},
  };
  return all;
}

inline const EntryPoint& entry_point(const std::string& name) {
  for (const EntryPoint& e : entry_points())
    if (name == e.name) return e;
  throw std::invalid_argument(name);
}

class WriterTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(quill::profile::WriteMode, quill::profile::mode_plain); }

  quill::test::TempDir dir_;
  const std::string profile_ = dir_.file("app.ini");
};

}  // namespace quill::profile::test
