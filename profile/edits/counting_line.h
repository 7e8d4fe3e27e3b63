// Which line of a key a write changes where the rules make a later line of
// a repeated key, or a later part of a repeated section, count: found in
// the text the write is made on before its pass, by reading it once more
// (or, where it can't be read again, from the text held in memory).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profile/pass/editor.h"
#include "profile/pass/pass_outcome.h"
#include "profile/rules/name_rules.h"
#include "profile/text/byte_source.h"

namespace quill::profile {

// Whether a write by editor under rules needs to know the line that counts
// before its pass: the editor changes that line, and the rules make a later
// one count.
bool needs_counting_line(const Editor& editor, NameRules rules);

// The parts of section in front of the one that counts and the lines of key
// in front of the one that counts in it, in text (its lines as the engine
// sees them: CRs dropped, up to a NUL).
CountingLine counting_line_in(std::string_view text, const char* section, const char* key,
                              NameRules rules);

// As counting_line_in, in the whole text of source, read by its offsets
// (source must be rereadable; its position does not move): none when a
// read failed.
std::optional<CountingLine> counting_line_of(ByteSource& source, const char* section,
                                             const char* key, NameRules rules);

// All the bytes source has still to give.
std::string all_bytes_of(ByteSource& source);

}  // namespace quill::profile
