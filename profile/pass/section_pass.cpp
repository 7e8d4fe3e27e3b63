/*
 * Starts a pass over a text and copies in bulk up to a header worth reading; whether that header
 * really names the section is left to the caller.
 */
#include "profile/pass/section_pass.h"

namespace quill::profile {

SectionPass::SectionPass(PhysicalLines& in, platform::TextOutput& out, const LineRules& rules,
                         std::size_t look_size)
    : in_(in), out_(out), held_(in), line_(in, rules, look_size) {
  // Comes first, so that out_ is tied to the input before its first byte, the mark, is written.
  in_.writes_to(out_);
  if (in_.has_byte_order_mark()) in_.copy_byte_order_mark(out_);
}

bool SectionPass::copy_to_header(platform::TextOutput& into, const HeaderStart& start,
                                 const std::function<bool(std::string_view)>& may_open) {
  return in_.copy_to_next_header(into, start.mark, start.indentation, may_open);
}

bool SectionPass::copy_to_section(const LineRules& rules, std::string_view section) {
  const HeaderStart* start = rules.header_start();
  // False here would read as the end of the text.
  if (!start) return true;
  return copy_to_header(*start, [&](std::string_view bytes) {
    return rules.header_may_name(bytes, section);
  });
}

}  // namespace quill::profile
