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
class FirstByteCleanUp final : public LineEditor {
 public:
  bool reach_line(SectionPass&) override { return true; }
  CurrentLine::Detail detail() const override { return CurrentLine::Detail::head; }
  bool line(SectionPass& pass) override {
    std::string_view bytes = pass.line().raw();
    char first = bytes.empty() ? '\0' : bytes[0];
    if (first == '\0' || std::strchr("; \t\v\n", first)) {
      pass.in().skip_line();
    } else {
      pass.in().copy_content(pass.out());
      pass.out().write_raw(pass.in().line_end());
    }
    return true;
  }
};

// The clean-up where values span lines: comment lines and blank lines go,
// but the lines that continue a key's value stay, and so do the blank lines
// between them (they are empty lines of the value); what a read of any key
// gives is the same after it.
class CleanUpKeepingValues final : public LineEditor {
 public:
  bool reach_line(SectionPass&) override { return true; }
  bool line(SectionPass& pass) override {
    PhysicalLines& in = pass.in();
    TextOutput& out = pass.out();
    CurrentLine& line = pass.line();
    if (!line.view().class_known) {
      // White space longer than the look: the line is seen whole.
      line.take_whole();
      const LineView& v = line.view();
      if (v.kind == LineKind::comment) return true;
      if (v.kind == LineKind::blank) {
        held_ += line.raw();
        held_ += in.line_end();
        return true;
      }
      // Text behind a long indentation: a line as any other.
      bool continues = below_key_ && EntryGrouping::continues(v, key_depth_);
      if (!continues) held_.clear();
      out.write_raw(held_);
      held_.clear();
      out.write_raw(line.raw());
      out.write_raw(in.line_end());
      if (!continues && v.kind == LineKind::key) key_depth_ = v.depth;
      below_key_ = continues || v.kind == LineKind::key;
      return true;
    }
    const LineView& v = line.view();
    switch (v.kind) {
      case LineKind::comment:
        in.skip_line();
        return true;
      case LineKind::blank:
        in.take_content(held_);
        held_ += in.line_end();
        return true;
      default:
        break;
    }
    if (below_key_ && EntryGrouping::continues(v, key_depth_)) {
      out.write_raw(held_);
    } else {
      below_key_ = v.kind == LineKind::key;
      key_depth_ = v.depth;
    }
    held_.clear();
    in.copy_content(out);
    out.write_raw(in.line_end());
    return true;
  }

 private:
  bool below_key_ = false;
  std::size_t key_depth_ = 0;
  std::string held_;  // blank lines, kept only when the value goes on below them
};

}  // namespace

void clean_up_text(PhysicalLines& in, TextOutput& out, const LineRules& rules) {
  // Where blank lines may lie inside a value, the clean-up keeps those and
  // reads each line as the rules do; elsewhere its first byte settles it.
  if (rules.entries().may_lie_inside(LineKind::blank)) {
    SectionPass pass(in, out, rules, LineReader::rewrite_look);
    CleanUpKeepingValues editor;
    pass.walk(editor);
    pass.end_text();
  } else {
    SectionPass pass(in, out, rules, 1);
    FirstByteCleanUp editor;
    pass.walk(editor);
    pass.end_text();
  }
}

}  // namespace quill::profile
