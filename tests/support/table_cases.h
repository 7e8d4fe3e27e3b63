// Cases of a table test handed to GoogleTest as pointers into the table.
// GoogleTest copies every parameter several times while it registers the
// tests, in each run of the test program whatever that run selects, and ctest
// starts the program once per test: tables of long inputs, copied by value,
// made most of each test's time. Built once and pointed to, they cost one
// construction per run.
#pragma once

#include <vector>

namespace quill::test {

template <typename Case>
std::vector<const Case*> pointers_to(const std::vector<Case>& table) {
  std::vector<const Case*> pointers;
  pointers.reserve(table.size());
  for (const Case& c : table) pointers.push_back(&c);
  return pointers;
}

}  // namespace quill::test
