/*
 * Prints the body, then one line for each edit in batch order, its mode as a number and "(none)"
 * where the key or value is absent.
 */
#include "fuzz/batch_report.h"

#include <cstdio>

#include "fuzz/fuzz_input.h"

namespace quill::fuzz {

void print_batch(std::string_view body, const std::vector<profile::Edit>& edits) {
  std::fprintf(stderr, "body: %s\n", escaped(body).c_str());
  for (const profile::Edit& e : edits)
    std::fprintf(stderr, "edit: mode %d %s %s %s\n", static_cast<int>(e.mode),
                 escaped(e.section).c_str(), e.key ? escaped(*e.key).c_str() : "(none)",
                 e.value ? escaped(*e.value).c_str() : "(none)");
}

}  // namespace quill::fuzz
