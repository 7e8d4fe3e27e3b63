#include "profile/edits/counting_line.h"

#include <memory>

namespace quill::profile {

bool needs_counting_line(const Editor& editor, NameRules rules) {
  return editor.changes_counting_line &&
         (rules.rules().counting_line() != RepeatedKey::first ||
          rules.rules().repeated_sections() != RepeatedSection::first_counts);
}

namespace {

// Finds the line that counts in a text handed over in pieces: its lines as
// the pass reads them (ending in LF, a CR in front of it dropped, or, where
// the first line end is a CR with no LF behind it, in CR alone; a UTF-8
// byte-order mark in front of the first passed over; a line up to a NUL).
class CountingLineScan {
 public:
  CountingLineScan(const char* section, const char* key, NameRules rules)
      : rules_(rules.rules()),
        wanted_section_(rules.given_name(section ? section : "")),
        wanted_key_(rules.given_name(key ? key : "")),
        last_part_(rules_.repeated_sections() == RepeatedSection::last_replaces),
        last_line_(rules_.counting_line() == RepeatedKey::last),
        in_part_(rules_.keys_in_front_of_headers(wanted_section_)) {
    if (in_part_) parts_ = 1;
  }

  void take(std::string_view bytes) {
    if (done_) return;
    pending_.append(bytes);
    lines(false);
  }

  // Whether the answer is settled: the rest of the text need not come.
  bool settled() const { return done_; }

  CountingLine finish() {
    lines(true);
    if (!done_ && !pending_.empty()) line(pending_);
    settle_part();
    return counting_;
  }

 private:
  // Passes the whole lines pending on; at the end, a last CR settles as a
  // line end too.
  void lines(bool at_end) {
    if (!started_) {
      if (pending_.size() < 3 && !at_end) return;
      if (std::string_view(pending_).starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
      started_ = true;
    }
    if (!line_end_) {
      std::size_t first = pending_.find_first_of("\r\n");
      if (first == std::string::npos) return;
      if (pending_[first] == '\n')
        line_end_ = '\n';
      else if (first + 1 < pending_.size())
        line_end_ = pending_[first + 1] == '\n' ? '\n' : '\r';
      else if (at_end)
        line_end_ = '\r';
      else
        return;
    }
    std::size_t from = 0;
    for (std::size_t end; !done_ && (end = pending_.find(line_end_, from)) != std::string::npos;
         from = end + 1)
      line(std::string_view(pending_).substr(from, end - from));
    pending_.erase(0, done_ ? pending_.size() : from);
  }

  void settle_part() {
    if (!in_part_) return;
    counting_.earlier_parts = last_part_ ? parts_ - 1 : 0;
    counting_.earlier_lines = last_line_ && lines_here_ > 0 ? lines_here_ - 1 : 0;
  }

  void line(std::string_view raw) {
    shown_.clear();
    for (char c : raw)
      if (c != '\r') shown_ += c;
    std::string_view shown = std::string_view(shown_).substr(0, shown_.find('\0'));
    LineView v = rules_.view(shown, true);
    if (v.kind == LineKind::header) {
      settle_part();
      if (in_part_ && (!last_part_ || rules_.keys_in_front_of_headers(wanted_section_))) {
        done_ = true;
        return;
      }
      in_part_ = name_match(v, shown, wanted_section_) == Match::yes;
      if (in_part_) {
        ++parts_;
        lines_here_ = 0;
      }
      return;
    }
    if (in_part_ && v.kind == LineKind::key &&
        rules_.entries().names_entry(v.delimiter_at != npos) && v.delimiter_at != npos &&
        name_match(v, shown, wanted_key_) == Match::yes)
      ++lines_here_;
  }

  const LineRules& rules_;
  std::string_view wanted_section_;
  std::string_view wanted_key_;
  const bool last_part_;
  const bool last_line_;
  bool in_part_;
  std::size_t parts_ = 0;
  std::size_t lines_here_ = 0;
  CountingLine counting_;
  std::string pending_;  // bytes not yet passed on as whole lines
  std::string shown_;    // the line as the rules look at it
  char line_end_ = 0;    // settled by the first line end
  bool started_ = false;  // the byte-order mark has been looked for
  bool done_ = false;     // the answer is settled: the rest is not looked at
};

}  // namespace

CountingLine counting_line_in(std::string_view text, const char* section, const char* key,
                              NameRules rules) {
  CountingLineScan scan(section, key, rules);
  scan.take(text);
  return scan.finish();
}

std::optional<CountingLine> counting_line_of(ByteSource& source, const char* section,
                                             const char* key, NameRules rules) {
  CountingLineScan scan(section, key, rules);
  constexpr std::size_t block = 64 * 1024;
  std::unique_ptr<char[]> buffer(new char[block]);
  for (long long at = 0;;) {
    long n = source.read_at(at, buffer.get(), block);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    scan.take(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    if (scan.settled()) break;
    at += n;
  }
  if (source.failed()) return std::nullopt;
  return scan.finish();
}

std::string all_bytes_of(ByteSource& source) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    long n = source.read(buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace quill::profile
