#include "profile/read/section_body.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

bool SectionBody::next_key(TextLines::Look& line) {
  for (;;) {
    if (!in_.look(rules_, line)) return false;
    switch (line.view.kind) {
      case LineKind::header:
        return false;
      case LineKind::key:
        if (continues(line)) break;
        // Where values span lines, a line without a delimiter is no key
        // line: it names no key and holds no value.
        if (!entries_.names_entry(line.view.delimiter_at != npos) && line.view.whole) {
          below_key_ = false;
          break;
        }
        // A line without a delimiter holds no value for lines to continue.
        below_key_ = line.view.delimiter_at != npos;
        value_may_go_on_ = entries_.value_may_go_on(line.view);
        key_indent_ = line.view.depth;
        delimiter_unseen_ = line.view.delimiter_at == npos && !line.view.whole;
        delimiter_ = line.view.delimiter;
        other_delimiter_ = line.view.other_delimiter;
        return true;
      case LineKind::blank:
      case LineKind::comment:
        // Inside a value, where values span lines, they do not end it.
        if (!entries_.may_lie_inside(line.view.kind)) below_key_ = false;
        break;
      case LineKind::continuation:
        break;
      case LineKind::other:
        below_key_ = false;
        break;
    }
    in_.skip_line();
  }
}

TextLines::Name SectionBody::name_is(const TextLines::Look& line, std::string_view wanted) {
  TextLines::Name name = in_.name_is(rules_, line, wanted);
  if (name.read) learn_delimiter(name.delimited);
  // Where values span lines, a line without a delimiter names no key (a
  // shorter one is passed over before it is given out).
  if (!entries_.names_entry(name.delimited)) name.matches = false;
  return name;
}

void SectionBody::skip_key() {
  // A name the look ruled out was not read: its delimiter is looked for on
  // the way to the line's end.
  if (delimiter_unseen_)
    learn_delimiter(in_.take_until(delimiter_, [](std::string_view) {}, other_delimiter_));
  in_.skip_line();
}

bool same_name(const LineView& view, std::string_view name, std::string_view wanted) {
  return view.name_exact ? name == wanted : equal_ignoring_ascii_case(name, wanted);
}

bool find_key(SectionBody& body, std::string_view key, bool& delimited) {
  TextLines::Look line;
  while (body.next_key(line)) {
    TextLines::Name name = body.name_is(line, key);
    if (name.matches) {
      delimited = name.delimited;
      return true;
    }
    body.skip_key();
  }
  return false;
}

}  // namespace quill::profile
