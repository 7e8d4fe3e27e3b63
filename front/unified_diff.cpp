#include "front/unified_diff.h"

#include <algorithm>
#include <cstdio>

#include "profile/replace/streamed_diff.h"
#include "profile/text/byte_source.h"

namespace quill::front {

namespace {

// The name as a header line holds it: as it is, with a tab behind when it
// holds a blank (patch reads a name up to a tab); or between quotes with C
// escapes when it holds control bytes or would lose a blank at either end.
std::string header_name(std::string_view name) {
  bool quoted = name.empty() || name.front() == '"' || name.front() == ' ' || name.back() == ' ' ||
                std::any_of(name.begin(), name.end(), [](char c) {
                  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                });
  if (!quoted) {
    std::string text(name);
    if (name.find(' ') != std::string_view::npos) text += '\t';
    return text;
  }
  std::string text = "\"";
  for (char c : name) {
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\t': text += "\\t"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char octal[8];
          std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
          text += octal;
        } else {
          text += c;
        }
    }
  }
  text += '"';
  return text;
}

}  // namespace

std::string diff_header(std::string_view file_name, bool old_file) {
  std::string out = "--- ";
  out += old_file ? header_name(file_name) : "/dev/null";
  out += "\n+++ ";
  out += header_name(file_name);
  out += '\n';
  return out;
}

std::string unified_diff(std::optional<std::string_view> old_text, std::string_view new_text,
                         std::string_view file_name) {
  std::optional<profile::MemoryBytes> old;
  if (old_text) old.emplace(*old_text);
  profile::StreamedDiff diff(old ? &*old : nullptr);
  diff.add(new_text);
  diff.finish();
  if (diff.hunks().empty()) return {};
  return diff_header(file_name, old_text.has_value()) + diff.hunks();
}

}  // namespace quill::front
