#include "profile/edits/section_index.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "profile/pass/rewrite.h"
#include "profile/rules/key_line_style.h"
#include "profile/text/byte_source.h"

namespace quill::profile {

namespace {

constexpr char ctrl_z = '\x1a';

const char* text_or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// A hash of a name with its ASCII letters folded (FNV-1a).
std::size_t folded_hash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

// A line's bytes without its line end (LF, or CR LF).
std::string_view content_of(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  return bytes;
}

// Whether text holds a byte the index leaves to the engine: a CR inside a
// line, a NUL or an end mark.
bool holds_unread_bytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return c == '\r' || c == '\0' || c == ctrl_z; });
}

bool has_line_end(std::string_view bytes) { return !bytes.empty() && bytes.back() == '\n'; }

// The next line of text from at on, its line end with it.
std::string_view line_at(std::string_view text, std::size_t at) {
  std::size_t lf = text.find('\n', at);
  return text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf + 1 - at);
}

}  // namespace

std::string first_key_model(std::string_view text, const LineRules& rules) {
  std::string line;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view raw = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    line.clear();
    for (char c : raw)
      if (c != '\r') line += c;
    std::string_view shown = std::string_view(line).substr(0, line.find('\0'));
    LineView v = rules.view(shown, true);
    if (v.kind == LineKind::key && v.delimiter_at != npos) return KeyLineStyle::model_of(v, shown);
  }
  return {};
}

bool SectionIndex::may_answer(const Edit& edit, Mode mode, NameRules rules) {
  const EntryGrouping& entries = rules.rules().entries();
  // Values that may go on over lines, or hold blank and comment lines, are
  // the whole rewrite's to find the end of.
  if (entries.laid_out_over_lines("a\nb") || entries.may_lie_inside(LineKind::blank) ||
      entries.may_lie_inside(LineKind::comment))
    return false;
  if (mode != mode_plain && mode != mode_quoted) return false;
  if (!edit.key || !edit.value) return false;
  auto one_line = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  };
  return one_line(*edit.value) && one_line(*edit.key);
}

LineView SectionIndex::view_of(std::string_view bytes) const {
  return rules_.view(content_of(bytes));
}

SectionIndex::Read SectionIndex::read_line(std::string_view bytes, Line& line,
                                           std::string_view& name) const {
  line.bytes = bytes;
  std::string_view text = content_of(bytes);
  // CRs inside a line, NULs and end marks are read by the engine in ways of
  // their own; such a section is left to it.
  if (holds_unread_bytes(text)) return Read::refused;
  LineView v = rules_.view(text);
  switch (v.kind) {
    case LineKind::key:
      // A key line that may go on the value of the one above is no key
      // line of its own there: the engine tells.
      if (v.continues || !v.continues_known) return Read::refused;
      line.key = true;
      line.delimiter = v.delimiter_at != npos;
      name = v.name.of(text);
      return Read::line;
    case LineKind::header:
      return Read::header;
    case LineKind::blank: {
      // A blank line of white space alone is held until the next line
      // shows where it goes; one with other bytes stays in its place.
      const ByteSet& white = rules_.rules().runs().white;
      line.blank = std::all_of(text.begin(), text.end(), [&](char c) { return white.has(c); });
      return Read::line;
    }
    case LineKind::comment:
    case LineKind::continuation:
      return Read::line;
    default:  // a line a write takes for a key line of its own
      return Read::refused;
  }
}

std::optional<SectionIndex> SectionIndex::build(std::string& text, NameRules rules) {
  if (text.find(ctrl_z) != std::string::npos) return std::nullopt;
  // Blank lines may stand in front of the header (a new section behind
  // others); they are kept as they lie.
  std::string_view whole = text;
  std::size_t start = 0;
  std::string_view header;
  for (;;) {
    header = line_at(whole, start);
    if (!has_line_end(header) || holds_unread_bytes(content_of(header))) return std::nullopt;
    LineKind kind = rules.view(content_of(header)).kind;
    if (kind == LineKind::header) break;
    if (kind != LineKind::blank) return std::nullopt;
    start += header.size();
  }

  SectionIndex index(text, rules);
  std::string_view all = *index.owned_;
  index.head_ = all.substr(0, start);
  header = line_at(all, start);
  index.lines_.push_back({header, false, false, false});
  std::size_t at = start + header.size();
  while (at < all.size()) {
    std::string_view bytes = line_at(all, at);
    Line line;
    std::string_view name;
    Read read = index.read_line(bytes, line, name);
    if (read == Read::header) break;
    if (read == Read::refused) {
      text = std::move(*index.owned_);
      return std::nullopt;
    }
    index.lines_.push_back(line);
    if (line.key) index.note_key(index.lines_.size() - 1, name);
    at += bytes.size();
  }
  index.tail_ = all.substr(at);
  index.tail_model_ = profile::first_key_model(index.tail_, rules.rules());
  return index;
}

void SectionIndex::note_key(std::size_t at, std::string_view name) {
  const Line& line = lines_[at];
  auto [alike, added] = keys_.try_emplace(folded_hash(name), Alike{at, at});
  if (!added) {
    lines_[alike->second.last].next_alike = at;
    alike->second.last = at;
  }
  if (line.delimiter) {
    last_with_delimiter_ = at;
    last_without_after_.reset();
    if (!first_with_delimiter_) first_with_delimiter_ = at;
  } else if (last_with_delimiter_) {
    last_without_after_ = at;
  }
}

bool SectionIndex::holds(std::string_view section) const {
  std::string_view header = content_of(lines_.front().bytes);
  return name_match(rules_.view(header), header, rules_.given_name(section)) == Match::yes;
}

std::optional<std::size_t> SectionIndex::find(std::string_view key) const {
  auto at = keys_.find(folded_hash(key));
  if (at == keys_.end()) return std::nullopt;
  for (std::size_t i = at->second.first; i != npos; i = lines_[i].next_alike) {
    std::string_view text = content_of(lines_[i].bytes);
    if (name_match(rules_.view(text), text, key) == Match::yes) return i;
  }
  return std::nullopt;
}

std::optional<std::string> SectionIndex::rewrite(PhysicalLines& in, std::string_view text,
                                                 std::size_t kept, const Edit& edit, Mode mode,
                                                 std::string_view first_line_end,
                                                 const platform::TextCodec* held_in,
                                                 std::string_view file_key_model,
                                                 RewriteOutcome& outcome) const {
  MemoryBytes bytes(text);
  in.open_part(bytes, first_line_end);
  std::string made;
  platform::TextOutput out(made);
  if (held_in) out.hold_only_what(*held_in);
  outcome = rewrite_text(in, out, mode, edit.section.c_str(), text_or_null(edit.key),
                         text_or_null(edit.value), rules_, file_key_model);
  out.flush();
  if (!outcome.complete || outcome.result_count == 0 || out.unencodable()) return std::nullopt;
  if (made.size() < kept || std::string_view(made).substr(0, kept) != text.substr(0, kept))
    return std::nullopt;
  made.erase(0, kept);
  return made;
}

bool SectionIndex::made_line(std::string_view made, std::string_view key, bool ends,
                             Line& line) const {
  std::size_t lf = made.find('\n');
  // A last line without a line end may be given one.
  if (lf != std::string_view::npos ? lf + 1 != made.size() : ends) return false;
  std::string_view name;
  if (read_line(made, line, name) != Read::line || !line.key) return false;
  std::string_view text = content_of(made);
  return name_match(view_of(made), text, key) == Match::yes;
}

bool SectionIndex::apply(PhysicalLines& in, const Edit& edit, Mode mode,
                         std::string_view first_line_end, const platform::TextCodec* held_in,
                         std::string_view file_key_model, RewriteOutcome& outcome) {
  const std::string_view key = rules_.given_name(*edit.key);
  const std::string_view header = lines_.front().bytes;
  std::string text(header);
  if (std::optional<std::size_t> at = find(key)) {
    // The key's first line, under the header alone: nothing above it in
    // the section bears on how it changes, and, where no line below goes
    // on its value, nothing else changes.
    const Line old = lines_[*at];
    // A line that may go on the key line's value below it is the engine's
    // to keep or drop with it.
    if (*at + 1 < lines_.size()) {
      LineView next = view_of(lines_[*at + 1].bytes);
      if (next.continues || !next.continues_known) return false;
    }
    text += old.bytes;
    std::optional<std::string> made = rewrite(in, text, header.size(), edit, mode,
                                              first_line_end, held_in, file_key_model, outcome);
    Line line;
    if (!made || !made_line(*made, key, has_line_end(old.bytes), line)) return false;
    made_.push_back(std::move(*made));
    line.bytes = made_.back();
    line.next_alike = old.next_alike;
    lines_[*at] = line;
    if (line.delimiter != old.delimiter) mark_key_lines();
    return true;
  }
  // A new key line goes in front of the blank lines that end the section,
  // made like the key lines above it: the last with a delimiter, and one
  // without behind that, which changes how it is indented.
  std::size_t place = lines_.size();
  while (lines_[place - 1].blank) --place;
  if (!has_line_end(lines_[place - 1].bytes)) return false;
  for (const std::optional<std::size_t>& model : {last_with_delimiter_, last_without_after_}) {
    if (!model) continue;
    if (!has_line_end(lines_[*model].bytes)) return false;
    text += lines_[*model].bytes;
  }
  std::optional<std::string> made = rewrite(in, text, text.size(), edit, mode, first_line_end,
                                            held_in, file_key_model, outcome);
  Line line;
  if (!made || !made_line(*made, key, true, line)) return false;
  made_.push_back(std::move(*made));
  line.bytes = made_.back();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place), line);
  note_key(place, view_of(line.bytes).name.of(content_of(line.bytes)));
  return true;
}

void SectionIndex::mark_key_lines() {
  last_with_delimiter_.reset();
  last_without_after_.reset();
  first_with_delimiter_.reset();
  for (std::size_t i = 1; i < lines_.size(); ++i) {
    if (!lines_[i].key) continue;
    if (lines_[i].delimiter) {
      last_with_delimiter_ = i;
      last_without_after_.reset();
      if (!first_with_delimiter_) first_with_delimiter_ = i;
    } else if (last_with_delimiter_) {
      last_without_after_ = i;
    }
  }
}

std::string SectionIndex::first_key_model() const {
  if (!first_with_delimiter_) return tail_model_;
  std::string_view bytes = lines_[*first_with_delimiter_].bytes;
  return KeyLineStyle::model_of(view_of(bytes), content_of(bytes));
}

void SectionIndex::text(std::string& text) const {
  std::size_t size = head_.size() + tail_.size();
  for (const Line& line : lines_) size += line.bytes.size();
  std::string out;
  out.reserve(size);
  out += head_;
  for (const Line& line : lines_) out += line.bytes;
  out += tail_;
  text = std::move(out);
}

}  // namespace quill::profile
