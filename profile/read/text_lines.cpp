#include "profile/read/text_lines.h"


namespace quill::profile {

namespace {

const char* find(const char* from, const char* to, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

// The start of the run of CRs and bytes of indentation that ends at to
// (to itself when none).
const char* skip_back(const char* from, const char* to, const ByteSet& indentation) {
  while (to > from && to[-1] != '\n' && (to[-1] == '\r' || indentation.has(to[-1]))) --to;
  return to;
}

}  // namespace

bool TextLines::open(const char* path, ByteOrderMark mark, std::optional<MarklessRule> markless) {
  line_start_ = true;
  return reader_.open(path, mark, markless);
}

bool TextLines::next_line_starting(char mark, const ByteSet& indentation) {
  for (;;) {
    if (reader_.at_end()) return false;
    const char* from = reader_.next();
    const char* to = reader_.limit();
    const char* bracket = find(from, to, mark);
    if (!bracket) {
      const char* text_end = skip_back(from, to, indentation);
      if (text_end > from) line_start_ = text_end[-1] == '\n';
      reader_.consume_to(to);
      continue;
    }
    // The mark opens a line when only CRs stand between it and an LF.
    const char* before = skip_back(from, bracket, indentation);
    bool opens_line = before > from ? before[-1] == '\n' : line_start_;
    if (opens_line) {
      reader_.consume_to(bracket);
      line_start_ = true;
      return true;
    }
    // No later byte of this line can open one: go on behind its LF.
    if (const char* lf = find(bracket, to, '\n')) {
      reader_.consume_to(lf + 1);
      line_start_ = true;
    } else {
      reader_.consume_to(to);
      line_start_ = false;
    }
  }
}

int TextLines::first_byte() {
  for (;;) {
    if (reader_.at_end()) return -1;
    const char* p = reader_.next();
    const char* to = reader_.limit();
    while (p < to && *p == '\r') ++p;
    reader_.consume_to(p);
    if (p < to) return static_cast<unsigned char>(*p);
  }
}

int TextLines::skip_white(const ByteSet& white) {
  for (;;) {
    if (reader_.at_end()) return -1;
    const char* p = reader_.next();
    const char* to = reader_.limit();
    while (p < to && *p != '\n' && (*p == '\r' || white.has(*p))) ++p;
    if (p > reader_.next()) line_start_ = false;
    reader_.consume_to(p);
    if (p < to) return static_cast<unsigned char>(*p);
  }
}

void TextLines::skip_line() {
  for (;;) {
    if (reader_.at_end()) {
      line_start_ = true;
      return;
    }
    const char* from = reader_.next();
    const char* to = reader_.limit();
    if (const char* lf = find(from, to, '\n')) {
      reader_.consume_to(lf + 1);
      line_start_ = true;
      return;
    }
    reader_.consume_to(to);
  }
}

TextLines::Head TextLines::head(std::size_t want) {
  for (;;) {
    if (reader_.at_end()) return {{}, true, true};
    while (reader_.at_hand() < want && !reader_.ended() &&
           !find(reader_.next(), reader_.limit(), '\n') && reader_.fill()) {
    }
    const char* from = reader_.next();
    const char* to = reader_.limit();
    if (static_cast<std::size_t>(to - from) > want) to = from + want;
    // The text ends at the first LF or NUL; without them it goes on
    // behind what is looked at, unless the input ends there.
    const char* end = find(from, to, '\n');
    bool at_lf = end != nullptr;
    bool whole = at_lf;
    if (!end) {
      end = to;
      whole = reader_.ended() && to == reader_.limit();
    }
    if (const char* nul = find(from, end, '\0')) {
      end = nul;
      whole = true;
      at_lf = false;
    }
    head_copied_ = false;
    const char* cr = find(from, end, '\r');
    if (!cr) return {std::string_view(from, static_cast<std::size_t>(end - from)), whole, false};
    // A CR in front of the LF is the line end's; others are dropped.
    if (cr + 1 == end && at_lf)
      return {std::string_view(from, static_cast<std::size_t>(cr - from)), whole, false};
    head_text_.clear();
    without_crs(from, end, [&](std::string_view run) { head_text_.append(run); });
    if (head_text_.empty() && !whole) {
      // CRs alone so far: no text, passed over.
      reader_.consume_to(end);
      continue;
    }
    head_copied_ = true;
    return {head_text_, whole, false};
  }
}

void TextLines::skip_text(std::size_t n) {
  if (n == 0) return;
  line_start_ = false;
  if (!head_copied_) return reader_.consume(n);
  // The text held CRs: they are passed over with it.
  const char* p = reader_.next();
  for (; n > 0; ++p)
    if (*p != '\r') --n;
  reader_.consume_to(p);
}

bool TextLines::look(const LineRules& rules, Look& line) {
  for (;;) {
    line.head = head(LineReader::read_look);
    if (line.head.ended) return false;
    line.view = rules.view(line.head.text, line.head.whole);
    if (line.view.class_known) return true;
    skip_text(line.view.indent);
  }
}

bool TextLines::next_header(const LineRules& rules, Look& line) {
  const HeaderStart* start = rules.header_start();
  for (;;) {
    if (start && !next_line_starting(start->mark, start->indentation)) return false;
    if (!look(rules, line)) return false;
    if (line.view.kind == LineKind::header) return true;
    skip_line();
  }
}

bool TextLines::next_header_naming(const LineRules& rules, std::string_view a,
                                   std::string_view b, Look& line) {
  const HeaderStart* start = rules.header_start();
  for (;;) {
    if (start) {
      if (!next_line_starting(start->mark, start->indentation)) return false;
      // Most headers are ruled out by the bytes behind their mark.
      std::string_view behind(reader_.next() + 1, reader_.at_hand() - 1);
      if (!rules.header_may_name(behind, a) && (b.empty() || !rules.header_may_name(behind, b))) {
        skip_line();
        continue;
      }
    }
    if (!look(rules, line)) return false;
    if (line.view.kind == LineKind::header) return true;
    skip_line();
  }
}

bool TextLines::find_header(const LineRules& rules, std::string_view wanted) {
  Look line;
  for (;;) {
    if (!next_header_naming(rules, wanted, {}, line)) return false;
    if (name_is(rules, line, wanted).matches) return true;
    skip_line();
  }
}

TextLines::Name TextLines::name_is(const LineRules& rules, const Look& line,
                                   std::string_view wanted) {
  Name name;
  switch (name_match(line.view, line.head.text, wanted)) {
    case Match::no: {
      return name;
    }
    case Match::yes:
      name.matches = true;
      name.read = true;
      name.delimited = take_name(rules, line, [](std::string_view) {});
      return name;
    case Match::undecided:
      break;
  }
  // Longer than the look: compared as the rest arrives.
  skip_text(line.view.name.begin);
  RunNameMatch match(rules.runs(), wanted, line.view.name_exact);
  name.read = true;
  name.delimited = take_until(line.view.delimiter, match, line.view.other_delimiter);
  name.matches = match.matched();
  return name;
}

bool TextLines::value_follows(const LineRules& rules) {
  int next = skip_white(rules.runs().white);
  return next > 0 && next != '\n';
}

}  // namespace quill::profile
