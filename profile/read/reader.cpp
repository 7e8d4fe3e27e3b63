#include "profile/read/reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "profile/rules/name_rules.h"
#include "profile/read/section_body.h"
#include "profile/text/text_conventions.h"
#include "profile/read/text_lines.h"

namespace quill::profile {

namespace {

// A name given, and not empty under rules.
bool present(const char* text, NameRules rules) { return text && !rules.given_name(text).empty(); }
// A section name given: not empty, or the one the lines in front of the
// first header form under rules.
bool present_section(const char* text, NameRules rules) {
  return text && names_section(rules.given_name(text), rules.rules());
}

// Where the last line of a repeated key counts: the value of the last line
// of key in the part of section that counts, held until the text ends.
template <typename Sink>
ReadFound find_last_value(TextLines& in, std::string_view section, std::string_view key,
                          const LineRules& rules, Sink&& sink) {
  bool found = false;
  bool failed = false;
  std::string held;
  visit_sections(in, rules, section, [&](Opened which) {
    if (which == Opened::replacing) {
      found = false;
      held.clear();
    }
    SectionBody body(in, rules);
    bool delimited = false;
    while (!failed && find_key(body, key, delimited)) {
      held.clear();
      found = false;
      if (delimited)
        found = body.take_value([&](std::string_view run) { held.append(run); }, failed);
      else
        body.skip_key();
    }
    return !failed;
  });
  if (found) sink(std::string_view(held));
  return {found, failed || in.failed()};
}

// Hands the value of key in section to sink: the key's own, or where the
// section lacks the key and the rules have a default section, the default
// section's (held in memory while the section is still to come). Found
// when any text reached sink.
template <typename Sink>
ReadFound find_value(TextLines& in, std::string_view section, std::string_view key,
                     const LineRules& rules, Sink&& sink) {
  if (rules.counting_line() == RepeatedKey::last)
    return find_last_value(in, section, key, rules, sink);
  bool found = false;
  bool failed = false;
  bool section_seen = false;
  bool defaults_seen = false;
  std::string held;  // the default section's value, read before the section
  visit_sections(in, rules, section, [&](Opened which) {
    SectionBody body(in, rules);
    bool delimited = false;
    if (which == Opened::section) {
      section_seen = true;
      if (find_key(body, key, delimited)) {
        if (delimited) found = body.take_value(sink, failed);
        return false;
      }
      if (!defaults_seen) return true;
      if (!held.empty()) sink(std::string_view(held));
      found = !held.empty();
      return false;
    }
    defaults_seen = true;
    if (!find_key(body, key, delimited) || !delimited) return section_seen ? false : true;
    if (section_seen) {
      found = body.take_value(sink, failed);
      return false;
    }
    body.take_value([&](std::string_view run) { held.append(run); }, failed);
    return true;
  });
  return {found, failed || in.failed()};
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

// A list of names stored in a bounded buffer, each behind the last with
// its NUL, the list closed by one more NUL; a name that does not fit is
// cut and ends the list.
class NameList {
 public:
  NameList(char* buffer, std::size_t size) : buffer_(buffer), size_(size), remaining_(size) {}
  // Room for more: at least one byte besides the closing NUL.
  bool has_room() const { return !full_ && remaining_ > 1; }
  std::size_t room() const { return remaining_; }
  // Adds a name whose whole length is length (name may hold only its
  // first bytes, as many as room() allows).
  void add(std::string_view name, std::size_t length) {
    char* write = buffer_ + (size_ - remaining_);
    if (length < remaining_) {
      std::memcpy(write, name.data(), length);
      write[length] = '\0';
      remaining_ -= length + 1;
      if (remaining_ > 0) write[length + 1] = '\0';
    } else {
      std::memcpy(write, name.data(), remaining_ - 1);
      write[remaining_ - 1] = '\0';
      full_ = true;
    }
  }
  std::size_t stored() const { return full_ ? size_ : size_ - remaining_; }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t remaining_;
  bool full_ = false;
};

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_ascii(c);
  return out;
}

// The names of the key lines of a section body with a delimiter, in file
// order, each as far as limit bytes of it (and its whole length).
template <typename Name>
void each_key_name(TextLines& in, const LineRules& rules, std::size_t limit, Name&& found) {
  SectionBody body(in, rules);
  std::string name;
  TextLines::Look line;
  while (body.next_key(line)) {
    name.clear();
    std::size_t length = 0;
    bool delimited = body.take_name(line, [&](std::string_view run) {
      length += run.size();
      if (name.size() < limit) name.append(run.substr(0, limit - name.size()));
    });
    body.skip_key();
    if (delimited && !found(std::string_view(name), length)) return;
  }
}

// An entry of a section's part, held until the part that counts is known.
struct HeldEntry {
  std::string name;    // as far as a list holds it
  std::size_t length;  // the name's whole length
  std::string value;
};

// The entries of the part of a section that counts, as a listing shows
// them: where a later line of a key counts, each key once, at the place it
// first stands, with the value of its line that counts, unless every line
// of the name is listed (an array's elements).
void arrange_as_counted(std::vector<HeldEntry>& entries, const LineRules& rules) {
  if (rules.counting_line() != RepeatedKey::last) return;
  std::unordered_map<std::string, std::size_t> group_of;
  std::vector<std::vector<HeldEntry>> groups;
  for (HeldEntry& entry : entries) {
    auto [at, fresh] = group_of.try_emplace(rules.key_name_key(entry.name), groups.size());
    if (fresh) groups.emplace_back();
    std::vector<HeldEntry>& group = groups[at->second];
    if (group.empty() || rules.every_line_listed(entry.name))
      group.push_back(std::move(entry));
    else
      group.back() = std::move(entry);
  }
  entries.clear();
  for (std::vector<HeldEntry>& group : groups)
    for (HeldEntry& entry : group) entries.push_back(std::move(entry));
}

// The key names of a section stored in a bounded buffer as a list; where
// the rules have a default section, its keys the section lacks follow.
std::size_t list_section_keys(TextLines& in, std::string_view section, char* buffer,
                              std::size_t size, const LineRules& rules) {
  if (size <= 1) return 0;
  NameList list(buffer, size);
  if (rules.repeated_sections() == RepeatedSection::last_replaces ||
      rules.counting_line() == RepeatedKey::last) {
    // The part that counts, and its lines that count, are known only once
    // the text has been read: nothing is stored before.
    std::vector<HeldEntry> held;
    visit_sections(in, rules, section, [&](Opened which) {
      if (which == Opened::replacing) held.clear();
      each_key_name(in, rules, size, [&](std::string_view name, std::size_t length) {
        held.push_back({std::string(name), length, {}});
        return true;
      });
      return true;
    });
    arrange_as_counted(held, rules);
    for (const HeldEntry& entry : held) {
      if (!list.has_room()) break;
      list.add(entry.name, entry.length);
    }
    return list.stored();
  }
  if (rules.fallback_for(section).empty()) {
    visit_sections(in, rules, section, [&](Opened which) {
      // A later part of the section lists its own names in place of the
      // earlier parts'.
      if (which == Opened::replacing) list = NameList(buffer, size);
      each_key_name(in, rules, size, [&](std::string_view name, std::size_t length) {
        list.add(name, length);
        return list.has_room();
      });
      return true;
    });
    return list.stored();
  }
  // The section's names and the default section's, in whichever order the
  // file has them; then the list.
  // The section's own names come first in the list: once they fill the
  // buffer, no later name is listed, and the reading stops there.
  std::vector<std::string> own;
  std::vector<std::string> inherited;
  bool section_seen = false;
  std::size_t own_bytes = 0;
  visit_sections(in, rules, section, [&](Opened which) {
    const bool own_section = which == Opened::section;
    std::vector<std::string>& names = own_section ? own : inherited;
    if (own_section) section_seen = true;
    each_key_name(in, rules, size, [&](std::string_view name, std::size_t length) {
      names.emplace_back(name);
      if (own_section) own_bytes += length + 1;
      return own_bytes < size;
    });
    return own_bytes < size;
  });
  if (!section_seen) return 0;
  auto add = [&](const std::string& name) {
    if (!list.has_room()) return;
    list.add(name, name.size());
  };
  for (const std::string& name : own) add(name);
  if (inherited.empty() || !list.has_room()) return list.stored();
  // The default section's names the section lacks.
  std::unordered_set<std::string> seen;
  seen.reserve(own.size());
  for (const std::string& name : own) seen.insert(folded(name));
  for (const std::string& name : inherited)
    if (!seen.contains(folded(name))) add(name);
  return list.stored();
}

// The entries of a section body, each key line with a name and a
// delimiter, in file order; names holds the folded names given out.
template <typename Entry>
bool each_entry(TextLines& in, const LineRules& rules, bool& failed, Entry&& entry) {
  SectionBody body(in, rules);
  bool any_key = false;
  std::string name;
  TextLines::Look line;
  while (!failed && body.next_key(line)) {
    name.clear();
    bool delimited = body.take_name(line, [&](std::string_view run) { name.append(run); });
    if (delimited) any_key = true;
    if (!delimited || name.empty()) {
      body.skip_key();
      continue;
    }
    entry(std::string_view(name), body, failed);
  }
  return any_key;
}

// The entries of the part of section that counts where a later part
// replaces the earlier ones: each part's held until the text ends.
ReadFound stream_last_part(TextLines& in, std::string_view section, const LineRules& rules,
                           SectionSink& out) {
  std::vector<HeldEntry> held;
  bool seen = false;
  bool any = false;
  bool failed = false;
  visit_sections(in, rules, section, [&](Opened) {
    seen = true;
    held.clear();
    any = each_entry(in, rules, failed, [&](std::string_view name, SectionBody& body, bool&) {
      HeldEntry entry{std::string(name), name.size(), {}};
      body.take_value([&](std::string_view run) { entry.value.append(run); }, failed);
      held.push_back(std::move(entry));
    });
    return !failed;
  });
  arrange_as_counted(held, rules);
  for (const HeldEntry& entry : held) {
    out.begin_entry(entry.name);
    out.put_value(entry.value);
    out.end_entry();
  }
  return {seen && any, failed || in.failed()};
}

}  // namespace

ReadFound stream_value(platform::FileSystem& fs, const char* file, const char* section,
                       const char* key, TextSink& out, NameRules rules) {
  TextLines in(fs);
  if (!file) return {};
  if (!in.open(file)) return {false, false, unopened_error(in.open_error())};
  if (!present_section(section, rules) || !present(key, rules)) return {};
  return find_value(in, rules.given_name(section), rules.given_name(key), rules.rules(),
                    [&](std::string_view run) { out.put(run); });
}

ReadFound stream_section(platform::FileSystem& fs, const char* file, const char* section,
                         SectionSink& out, NameRules names) {
  TextLines in(fs);
  const LineRules& rules = names.rules();
  if (!file) return {};
  if (!in.open(file)) return {false, false, unopened_error(in.open_error())};
  if (!present_section(section, names)) return {};
  const bool has_defaults = !rules.fallback_for(names.given_name(section)).empty();
  bool any = false;
  bool failed = false;
  if (rules.repeated_sections() == RepeatedSection::last_replaces)
    return stream_last_part(in, names.given_name(section), rules, out);
  bool section_seen = false;
  bool defaults_seen = false;
  std::unordered_set<std::string> own;  // the section's names, where a default section may follow
  struct Held {
    std::string name;
    std::string value;
  };
  std::vector<Held> held;  // the default section's entries, read before the section
  auto give = [&](std::string_view name, SectionBody& body) {
    out.begin_entry(name);
    body.take_value([&](std::string_view run) { out.put_value(run); }, failed);
    out.end_entry();
  };
  visit_sections(in, rules, names.given_name(section), [&](Opened which) {
    if (which == Opened::section) {
      section_seen = true;
      any = each_entry(in, rules, failed, [&](std::string_view name, SectionBody& body, bool&) {
        if (has_defaults) own.insert(folded(name));
        give(name, body);
      });
      for (const Held& entry : held) {
        if (own.contains(folded(entry.name))) continue;
        out.begin_entry(entry.name);
        out.put_value(entry.value);
        out.end_entry();
        any = true;
      }
      return !defaults_seen && !failed;
    }
    defaults_seen = true;
    each_entry(in, rules, failed, [&](std::string_view name, SectionBody& body, bool&) {
      if (!section_seen) {
        Held entry{std::string(name), {}};
        body.take_value([&](std::string_view run) { entry.value.append(run); }, failed);
        held.push_back(std::move(entry));
        return;
      }
      if (own.contains(folded(name))) return body.skip_key();
      give(name, body);
      any = true;
    });
    return !section_seen && !failed;
  });
  if (!section_seen) return {false, failed || in.failed()};
  return {any, failed || in.failed()};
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
  const bool opened = file && in.open(file);
  if (!opened || !default_value || !present_section(section, rules)) {
    if (size > 0) buffer[0] = '\0';
    if (file && !opened) return {0, false, unopened_error(in.open_error())};
    return {};
  }
  if (!present(key, rules)) {
    std::size_t stored =
        list_section_keys(in, rules.given_name(section), buffer, size, rules.rules());
    return {stored, in.failed()};
  }
  if (size > 1) {
    BoundedCopy copy(buffer, size);
    ReadFound found =
        find_value(in, rules.given_name(section), rules.given_name(key), rules.rules(), copy);
    if (found) {
      std::memset(buffer + copy.length(), 0, size - copy.length());
      return {copy.length(), found.read_failed};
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
  if (!in.open(file)) return {0, false, unopened_error(in.open_error())};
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
