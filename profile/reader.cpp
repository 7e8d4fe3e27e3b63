#include "profile/reader.h"

#include <cstring>
#include <string>

#include "profile/name_rules.h"
#include "profile/text_conventions.h"
#include "profile/text_lines.h"

namespace quill::profile {

namespace {

// A name given, and not empty under rules.
bool present(const char* text, NameRules rules) { return text && !rules.given_name(text).empty(); }

// Reads up to and including the name of the first header line that names
// section; the rest of that line is left to the caller.
bool find_section(TextLines& in, std::string_view section, const LineRules& rules) {
  return in.find_header(rules, rules.given_name(section));
}

enum class BodyLine { end_of_section, skipped, key };

// At the start of a line inside the section being read: what the line is.
// Lines that hold no key (comment, indented and empty lines) are consumed.
BodyLine next_body_line(TextLines& in, const LineRules& rules, TextLines::Look& line) {
  if (!in.look(rules, line)) return BodyLine::end_of_section;
  switch (line.view.kind) {
    case LineKind::header:
      return BodyLine::end_of_section;
    case LineKind::key:
      return BodyLine::key;
    default:
      in.skip_line();
      return BodyLine::skipped;
  }
}

// Positions the open input at the first byte of the value of key in
// section; true when there is one.
bool find_value(TextLines& in, std::string_view section, std::string_view key,
                const LineRules& rules) {
  if (!find_section(in, section, rules)) return false;
  in.skip_line();
  std::string_view wanted = rules.given_name(key);
  TextLines::Look line;
  for (;;) {
    switch (next_body_line(in, rules, line)) {
      case BodyLine::end_of_section:
        return false;
      case BodyLine::skipped:
        continue;
      case BodyLine::key:
        break;
    }
    TextLines::Name name = in.name_is(rules, line, wanted);
    if (!name.matches) {
      in.skip_line();
      continue;
    }
    // The first line that holds the key settles the lookup.
    return name.delimited && in.value_follows(rules);
  }
}

// A value copied into a caller's buffer, cut to fit.
class BoundedCopy {
 public:
  BoundedCopy(char* buffer, std::size_t size) : buffer_(buffer), room_(size - 1) {}
  void operator()(std::string_view run) {
    std::size_t n = run.size() < room_ - length_ ? run.size() : room_ - length_;
    std::memcpy(buffer_ + length_, run.data(), n);
    length_ += n;
  }
  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t room_;
  std::size_t length_ = 0;
};

// The key names of a section stored in a bounded buffer as a list.
std::size_t list_section_keys(TextLines& in, std::string_view section, char* buffer,
                              std::size_t size, const LineRules& rules) {
  std::size_t remaining = size;
  char* write = buffer;
  if (remaining <= 1 || !find_section(in, section, rules)) return 0;
  in.skip_line();
  std::string name;  // the part of a name that can be stored, until its "=" is seen
  TextLines::Look line;
  while (remaining > 1) {
    BodyLine kind = next_body_line(in, rules, line);
    if (kind == BodyLine::end_of_section) break;
    if (kind == BodyLine::skipped) continue;
    name.clear();
    std::size_t length = 0;
    bool has_equals = in.take_name(rules, line, [&](std::string_view run) {
      length += run.size();
      if (name.size() < remaining) name.append(run.substr(0, remaining - name.size()));
    });
    in.skip_line();
    if (!has_equals) continue;
    if (length < remaining) {
      std::memcpy(write, name.data(), length);
      write[length] = '\0';
      write += length + 1;
      remaining -= length + 1;
      if (remaining > 0) *write = '\0';
    } else {
      std::memcpy(write, name.data(), remaining - 1);
      write[remaining - 1] = '\0';
      return size;
    }
  }
  return size - remaining;
}

}  // namespace

ReadFound stream_value(platform::FileSystem& fs, const char* file, const char* section,
                       const char* key, TextSink& out, NameRules rules) {
  TextLines in(fs);
  if (!file || !in.open(file) || !present(section, rules) || !present(key, rules)) return {};
  if (!find_value(in, section, key, rules.rules())) return {false, in.failed()};
  bool found = in.take_value(rules.rules(), [&](std::string_view run) { out.put(run); });
  return {found, in.failed()};
}

ReadFound stream_section(platform::FileSystem& fs, const char* file, const char* section,
                         SectionSink& out, NameRules names) {
  TextLines in(fs);
  const LineRules& rules = names.rules();
  if (!file || !in.open(file) || !present(section, names)) return {};
  if (!find_section(in, section, rules)) return {false, in.failed()};
  bool reread_failed = false;
  in.skip_line();
  bool any_key = false;
  std::string name;
  TextLines::Look line;
  for (;;) {
    BodyLine kind = next_body_line(in, rules, line);
    if (kind == BodyLine::end_of_section) break;
    if (kind == BodyLine::skipped) continue;
    name.clear();
    bool has_equals = in.take_name(rules, line, [&](std::string_view run) { name.append(run); });
    if (has_equals) any_key = true;
    if (!has_equals || name.empty()) {
      in.skip_line();
      continue;
    }
    out.begin_entry(name);
    if (in.value_follows(rules)) {
      TextLines::ValueSpan span;
      in.take_value(rules, [&](std::string_view run) { out.put_value(run); }, &span);
      if (span.failed) {
        // A read error ends the reading here, as it does anywhere else.
        out.end_entry();
        reread_failed = true;
        break;
      }
    }
    out.end_entry();
    in.skip_line();
  }
  return {any_key, reread_failed || in.failed()};
}

void copy_bounded(char* destination, const char* source, std::size_t n) {
  if (n == 0) return;  // no room, not even for the NUL
  std::size_t length = strnlen(source, n);
  std::memcpy(destination, source, length);
  std::memset(destination + length, 0, n - length);
  destination[n - 1] = '\0';
}

ReadCount get_string(platform::FileSystem& fs, const char* section, const char* key,
                     const char* default_value, char* buffer, std::size_t size, const char* file,
                     NameRules rules) {
  TextLines in(fs);
  if (!file || !in.open(file) || !default_value || !present(section, rules)) {
    if (size > 0) buffer[0] = '\0';
    return {};
  }
  if (!present(key, rules)) {
    std::size_t stored = list_section_keys(in, section, buffer, size, rules.rules());
    return {stored, in.failed()};
  }
  if (size > 1 && find_value(in, section, key, rules.rules())) {
    BoundedCopy copy(buffer, size);
    if (in.take_value(rules.rules(), copy)) {
      std::memset(buffer + copy.length(), 0, size - copy.length());
      return {copy.length(), in.failed()};
    }
  }
  copy_bounded(buffer, default_value, size);
  return {std::strlen(default_value), in.failed()};
}

ReadCount list_keys(platform::FileSystem& fs, const char* section, char* buffer, std::size_t size,
                    const char* file, NameRules rules) {
  return get_string(fs, section, nullptr, "", buffer, size, file, rules);
}

ReadCount list_sections(platform::FileSystem& fs, char* buffer, std::size_t size,
                        const char* file, NameRules rules) {
  if (!buffer || size == 0 || !file || !*file) return {};
  TextLines in(fs);
  if (!in.open(file)) return {};
  // Names and their NULs fill at most size - 1 bytes; the last byte is kept
  // for the closing NUL, so the list stays whole however many names are cut.
  std::size_t count = 0;
  std::size_t at = 0;
  TextLines::Look line;
  while (in.next_header(rules.rules(), line)) {
    ++count;
    if (at + 1 < size) {
      std::size_t room = size - 2 - at;
      in.take_name(rules.rules(), line, [&](std::string_view run) {
        std::size_t n = run.size() < room ? run.size() : room;
        std::memcpy(buffer + at, run.data(), n);
        at += n;
        room -= n;
      });
      buffer[at++] = '\0';
    }
    in.skip_line();
  }
  buffer[at] = '\0';
  return {count, in.failed()};
}

}  // namespace quill::profile
