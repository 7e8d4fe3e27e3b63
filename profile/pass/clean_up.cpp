#include "profile/pass/clean_up.h"

#include <cstring>
#include <string>
#include <string_view>

#include "profile/pass/section_pass.h"

namespace quill::profile {

using platform::TextOutput;

namespace {

// The clean-up by the first byte alone (CRs that begin a line aside):
// empty lines and those begun by ';', space, tab, VT or LF go; every other
// line is kept as it lies, its own line end included.
void clean_up_by_first_byte(PhysicalLines& in, TextOutput& out) {
  PhysicalLines::Head head;
  while (in.peek_line(1, head)) {
    char first = head.bytes.empty() ? '\0' : head.bytes[0];
    if (first == '\0' || std::strchr("; \t\v\n", first)) {
      in.skip_line();
    } else {
      in.copy_content(out);
      out.write_raw(in.line_end());
    }
  }
}

// The clean-up where values span lines: comment lines and blank lines go,
// but the lines that continue a key's value stay, and so do the blank lines
// between them (they are empty lines of the value); what a read of any key
// gives is the same after it.
void clean_up_keeping_values(PhysicalLines& in, TextOutput& out,
                             const LineRules& rules) {
  bool below_key = false;
  std::size_t key_depth = 0;
  std::string held;  // blank lines, kept only when the value goes on below them
  std::string whole;
  std::string text;
  // A line as reads see it: its text ends at a NUL, and CRs are none of it.
  auto view_of = [&](std::string_view bytes, bool complete) {
    std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
      bytes = bytes.substr(0, nul);
      complete = true;
    }
    if (bytes.find('\r') != std::string_view::npos) {
      text.clear();
      for (char c : bytes)
        if (c != '\r') text += c;
      bytes = text;
    }
    return rules.view(bytes, complete);
  };
  PhysicalLines::Head head;
  while (in.peek_line(LineReader::rewrite_look, head)) {
    LineView v = view_of(head.bytes, head.complete);
    if (!v.class_known) {
      // White space longer than the look: the line is seen whole.
      whole.clear();
      in.take_content(whole);
      v = view_of(whole, true);
      if (v.kind == LineKind::comment) continue;
      if (v.kind == LineKind::blank) {
        held += whole;
        held += in.line_end();
        continue;
      }
      // Text behind a long indentation: a line as any other.
      bool continues = below_key && EntryGrouping::continues(v, key_depth);
      if (!continues) held.clear();
      out.write_raw(held);
      held.clear();
      out.write_raw(whole);
      out.write_raw(in.line_end());
      if (!continues && v.kind == LineKind::key) key_depth = v.depth;
      below_key = continues || v.kind == LineKind::key;
      continue;
    }
    switch (v.kind) {
      case LineKind::comment:
        in.skip_line();
        continue;
      case LineKind::blank:
        in.take_content(held);
        held += in.line_end();
        continue;
      default:
        break;
    }
    if (below_key && EntryGrouping::continues(v, key_depth)) {
      out.write_raw(held);
    } else {
      below_key = v.kind == LineKind::key;
      key_depth = v.depth;
    }
    held.clear();
    in.copy_content(out);
    out.write_raw(in.line_end());
  }
}

}  // namespace

void clean_up_text(PhysicalLines& in, TextOutput& out, const LineRules& rules) {
  SectionPass pass(in, out);
  if (rules.entries().value_goes_on())
    clean_up_keeping_values(in, out, rules);
  else
    clean_up_by_first_byte(in, out);
  pass.end_text();
}

}  // namespace quill::profile
