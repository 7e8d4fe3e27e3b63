#include "profile/edits/one_pass_batch.h"

#include <algorithm>
#include <utility>

#include "profile/pass/current_line.h"
#include "profile/rules/key_line_style.h"
#include "profile/text/line_reader.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/pass/section_pass.h"
#include "profile/text/text_conventions.h"
#include "profile/edits/writer.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

constexpr char ctrl_z = '\x1a';
// With more groups than this, every header is looked at rather than each
// group's name tried on it.
constexpr std::size_t names_tried_at_most = 16;

const char* text_or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// The front of a key line up to its value, from its name on, as the rewrite
// engine keeps it of the file's first key line.
std::string key_model_of(const LineView& v, std::string_view text) {
  return KeyLineStyle::model_of(v, text);
}

// The front of the first key line with a delimiter in text, a part of a
// text in memory (its lines seen as the engine sees them: CRs dropped, up
// to a NUL); empty where there is none.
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
    if (v.kind == LineKind::key && v.delimiter_at != npos) return key_model_of(v, shown);
  }
  return {};
}

}  // namespace

OnePassBatch::OnePassBatch(const std::vector<Edit>& edits, std::vector<Mode> modes,
                           NameRules rules)
    : edits_(&edits), modes_(std::move(modes)), rules_(rules) {
  for (std::size_t i = 0; i < edits.size(); ++i) {
    std::string_view name = rules_.given_name(edits[i].section);
    auto [at, added] = group_of_name_.try_emplace(rules_.rules().section_key(name), groups_.size());
    if (added) {
      groups_.emplace_back();
      names_.emplace_back(name);
      longest_name_ = std::max(longest_name_, name.size());
    }
    groups_[at->second].edits.push_back(i);
  }
}

std::optional<OnePassBatch> OnePassBatch::plan(const std::vector<Edit>& edits, NameRules rules) {
  std::vector<Mode> modes;
  bool after_delete = false;
  std::unordered_map<std::string, bool> deleted;  // the deleted sections, by section_key
  for (const Edit& edit : edits) {
    std::optional<Mode> mode = settled_mode(edit.mode, edit.section.c_str(), text_or_null(edit.key),
                                            text_or_null(edit.value), rules);
    if (!mode) return std::nullopt;
    // A section rename looks at every header of the text (its new name
    // must be nowhere) and changes what the edits behind it name.
    if (*mode == mode_rename_section) return std::nullopt;
    if (*mode == mode_delete_section) {
      if (!deleted.try_emplace(rules.rules().section_key(rules.given_name(edit.section)), true).second)
        return std::nullopt;
      after_delete = true;
    } else if (after_delete) {
      return std::nullopt;
    }
    modes.push_back(*mode);
  }
  if (!rules.rules().header_start()) return std::nullopt;
  return OnePassBatch(edits, std::move(modes), rules);
}

std::optional<std::size_t> OnePassBatch::group_named(std::string_view name) const {
  auto at = group_of_name_.find(rules_.rules().section_key(name));
  if (at == group_of_name_.end()) return std::nullopt;
  return at->second;
}

bool OnePassBatch::deletes_before_an_edit(const Group& group) const {
  return std::any_of(group.edits.begin(), group.edits.end(), [&](std::size_t i) {
    return modes_[i] == mode_delete_section && i + 1 < edits_->size();
  });
}

bool OnePassBatch::may_name_a_group(std::string_view bytes) const {
  if (names_.size() > names_tried_at_most) return true;
  const LineRules& rules = rules_.rules();
  return std::any_of(names_.begin(), names_.end(),
                     [&](const std::string& name) { return rules.header_may_name(bytes, name); });
}

bool OnePassBatch::run_edits(platform::FileSystem& fs, const std::vector<std::size_t>& edits,
                             std::string& text, std::string_view first_line_end,
                             const platform::TextCodec* held_in, KeyModel& model) const {
  std::string next;
  PhysicalLines in(fs);  // one reader, its buffer kept from edit to edit
  // Where the model is still to be learned, the section's first key line
  // before its edits is the one the sections below see, unless an edit
  // changes it.
  std::optional<std::string> first;
  if (model.learn && !model.known) first = first_key_model(text, rules_.rules());
  for (std::size_t i : edits) {
    const Edit& edit = (*edits_)[i];
    MemoryBytes bytes(text);
    in.open_part(bytes, first_line_end);
    next.clear();
    TextOutput out(next);
    if (held_in) out.hold_only_what(*held_in);
    RewriteOutcome outcome =
        rewrite_text(in, out, modes_[i], edit.section.c_str(), text_or_null(edit.key),
                     text_or_null(edit.value), rules_, model.known ? model.text : "");
    // A failing edit is left to the edits one by one, which tell which
    // fails first (text that ends inside a character shows once flushed).
    out.flush();
    if (!outcome.complete || outcome.result_count == 0 || out.unencodable()) return false;
    if (outcome.styled_by_file && model.unsteady) return false;
    text.swap(next);
    if (first && first_key_model(text, rules_.rules()) != *first) model.unsteady = true;
  }
  if (first && !first->empty() && !model.unsteady) {
    model.text = std::move(*first);
    model.known = true;
  }
  return true;
}

OnePassBatch::Result OnePassBatch::run(platform::FileSystem& fs, ByteSource& old,
                                       TextOutput& out) {
  for (Group& group : groups_) group.found = false;
  PhysicalLines lines(fs);
  lines.open(old);
  // A text whose lines end in CR is handed on with CR and LF exchanged, and
  // lifted sections are held so; out exchanges them back.
  SectionPass pass(lines, out);
  const long long text_start = lines.position();
  CurrentLine line(lines, rules_.rules(), LineReader::rewrite_look);
  const HeaderStart& start = *rules_.rules().header_start();
  KeyModel model;
  model.learn = KeyLineStyle(rules_.rules(), {}).learning();

  // The section lifted out now, and its group.
  std::string section;
  std::optional<TextOutput> lifted;
  std::optional<std::size_t> open_group;
  std::size_t found_groups = 0;
  auto sink = [&]() -> TextOutput& { return lifted ? *lifted : out; };
  // A section lifted out gets its edits and goes to out.
  auto put_back = [&]() {
    bool done = run_edits(fs, groups_[*open_group].edits, section, lines.first_line_end(),
                          out.codec(), model) &&
                (section.empty() || section.back() != ctrl_z);
    out.write_raw(section);
    section.clear();
    lifted.reset();
    open_group.reset();
    return done;
  };

  auto copy_to_header = [&]() {
    // Lines go to the section lifted out, where one is, else on to out.
    return pass.copy_to_header(sink(), start, [&](std::string_view bytes) {
      return open_group || may_name_a_group(bytes);
    });
  };
  // While the first key line is still to be learned (outside a lifted
  // section, whose edits tell it), the lines are looked at one by one up to
  // the next header.
  auto walk_to_header = [&]() {
    while (line.next(CurrentLine::Detail::all)) {
      if (!line.view().class_known) line.take_whole();
      if (line.view().kind == LineKind::header && !line.taken()) return true;
      if (line.view().kind == LineKind::key) {
        if (line.view().delimiter_at == npos && !line.whole() && !line.taken()) line.take_whole();
        if (line.view().delimiter_at != npos) {
          model.text = key_model_of(line.view(), line.text());
          model.known = true;
        }
      }
      if (line.taken())
        sink().write_raw(line.raw());
      else
        lines.copy_content(sink());
      sink().write_raw(lines.line_end());
      if (model.known) return copy_to_header();
    }
    return false;
  };

  for (;;) {
    bool found =
        model.learn && !model.known && !model.unsteady && !open_group ? walk_to_header()
                                                                       : copy_to_header();
    if (lifted && lifted->failed()) return Result::needs_chain;  // too large to hold
    // In a text whose lines end in CR, an LF is text, and an edit that drops
    // a line can make a CR LF the first line end: the edits after it then
    // read the text as the single writes would, with other line ends.
    if (lines.cr_line_ends()) return Result::needs_chain;
    if (!found || !line.next(CurrentLine::Detail::class_only)) break;
    // The line's class and, for a header, the group it opens, from the
    // whole line where its first bytes don't settle them.
    if (!line.view().class_known) line.take_whole();
    std::optional<std::size_t> group;
    bool header = line.view().kind == LineKind::header;
    if (header) {
      const LineView* v = &line.view();
      if (!v->name_whole && !v->whole && v->name.end - v->name.begin <= longest_name_ &&
          !line.taken()) {
        line.take_whole();
        v = &line.view();
      }
      if (v->name_whole || v->whole) group = group_named(v->name.of(line.text()));
      if (group && groups_[*group].found) group.reset();  // only a name's first section
    }
    if (header && open_group && !put_back()) return Result::needs_chain;
    if (header && !group && found_groups == groups_.size()) {
      // Every section the batch changes is behind: the rest of the text is
      // copied as it lies, inside the host where it can be.
      if (line.taken()) {
        out.write_raw(line.raw());
        out.write_raw(lines.line_end());
      }
      pass.copy_rest();
      if (lines.failed()) return Result::read_failed;
      pass.end_text();
      return Result::written;
    }
    // Deleting the section that opens the text makes another line the
    // first, whose line end the edits behind the delete read the text by.
    if (group && lines.line_offset() == text_start && deletes_before_an_edit(groups_[*group]))
      return Result::needs_chain;
    if (group) {
      ++found_groups;
      groups_[*group].found = true;
      open_group = group;
      section.clear();
      lifted.emplace(section, section_limit);
    }
    if (line.taken())
      sink().write_raw(line.raw());
    else
      lines.copy_content(sink());
    sink().write_raw(lines.line_end());
  }
  if (lines.failed()) return Result::read_failed;
  if (lifted && lifted->failed()) return Result::needs_chain;

  // The end of the text: the last section, where it is lifted out, and the
  // new sections, whose edits run on it in script order.
  std::vector<std::size_t> at_end;
  if (open_group) at_end = groups_[*open_group].edits;
  for (const Group& group : groups_)
    if (!group.found) at_end.insert(at_end.end(), group.edits.begin(), group.edits.end());
  if (at_end.empty()) {
    pass.end_text();
    return Result::written;
  }
  std::sort(at_end.begin(), at_end.end());
  if (open_group) {
    // A last byte 0x1A of the section is text: one more follows, which the
    // section's reader takes for the end mark.
    if (!section.empty() && section.back() == ctrl_z) section += ctrl_z;
    lifted.reset();
  } else if (lines.position() != text_start &&
             !out.ends_with(lines.cr_line_ends() ? '\r' : '\n')) {
    // New sections behind a last line without a line end: how that line
    // ends depends on how the single write reads it.
    return Result::needs_chain;
  }
  model.learn = false;  // nothing lies below the end
  if (!run_edits(fs, at_end, section, lines.first_line_end(), out.codec(), model))
    return Result::needs_chain;
  out.write_raw(section);
  return Result::written;
}

}  // namespace quill::profile
