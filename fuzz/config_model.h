// An independent model of what a value read under the config rules gives:
// the file read as the common Python configuration parser reads it, written
// from that parser's described behaviour and not from the engine, so the
// two can be compared. Where that parser refuses a file, the model reads it
// as the config rules promise: headers are the lines begun by "[", a
// repeated section or key is settled by its first one, keys in front of the
// first header belong to no section, and a line without a delimiter is no
// key line.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quill::fuzz {

// The value of key in section of the plain text (see plain_text), as a
// config read gives it: its key line's value and the stripped lines that
// continue it, joined with LF, trailing empty ones dropped. The key of the
// section's own settles the read; only when the section lacks it is it
// looked for in "DEFAULT", where the text holds that section. None where
// the section is missing or neither holds the key.
std::optional<std::string> config_value(std::string_view text, std::string_view section,
                                        std::string_view key);

// Whether the plain text holds a header of section.
bool config_has_section(std::string_view text, std::string_view section);

// Whether the model reads texts as the host does: the model reads bytes as
// they lie, as a host without a code page for text does; a host that keeps
// text in one (Windows' ANSI code page) reads bytes other than ASCII as its
// characters, and writes the text it is given in it.
bool host_reads_as_model(std::initializer_list<std::string_view> texts);

}  // namespace quill::fuzz
