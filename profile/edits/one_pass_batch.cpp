#include "profile/edits/one_pass_batch.h"

#include <algorithm>
#include <utility>

#include "profile/pass/current_line.h"
#include "profile/pass/line_editor.h"
#include "profile/rules/key_line_style.h"
#include "profile/text/line_reader.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/pass/section_pass.h"
#include "profile/text/text_conventions.h"
#include "profile/edits/section_index.h"
#include "profile/edits/writer.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

constexpr char ctrl_z = '\x1a';
// With more groups than this, every header is looked at rather than each
// group's name tried on it.
constexpr std::size_t names_tried_at_most = 16;
// The fewest edits of one run that an index of the section is built for.
constexpr std::size_t indexed_runs_from = 2;

const char* text_or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// The front of a key line up to its value, from its name on, as the rewrite
// engine keeps it of the file's first key line.
std::string key_model_of(const LineView& v, std::string_view text) {
  return KeyLineStyle::model_of(v, text);
}

// Whether a text held with CR and LF exchanged, the byte behind ('\0':
// none) following it, is read as one whose lines end in CR: its first line
// end is a CR (held as LF), and what follows it and the CRs right behind
// it is no LF (held as CR).
bool reads_with_cr_line_ends(std::string_view text, char behind) {
  std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos || text[end] == '\r') return false;
  end = text.find_first_not_of('\n', end);
  return (end == std::string_view::npos ? behind : text[end]) != '\r';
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
  // The pass lifts sections out by their first headers: where a later line
  // of a key or a later part of a section counts, the edits are made one by
  // one.
  if (rules.rules().counting_line() != RepeatedKey::first ||
      rules.rules().repeated_sections() != RepeatedSection::first_counts)
    return std::nullopt;
  std::vector<Mode> modes;
  bool after_delete = false;
  std::unordered_map<std::string, bool> deleted;  // the deleted sections, by section_key
  for (const Edit& edit : edits) {
    std::optional<Mode> mode = settled_mode(edit.mode, edit.section.c_str(), text_or_null(edit.key),
                                            text_or_null(edit.value), rules);
    if (!mode) return std::nullopt;
    // So are edits of the lines in front of the first header.
    if (rules.rules().keys_in_front_of_headers(rules.given_name(edit.section)))
      return std::nullopt;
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

bool OnePassBatch::deletes_section(const Group& group) const {
  return std::any_of(group.edits.begin(), group.edits.end(),
                     [&](std::size_t i) { return modes_[i] == mode_delete_section; });
}

bool OnePassBatch::may_name_a_group(std::string_view bytes) const {
  if (names_.size() > names_tried_at_most) return true;
  const LineRules& rules = rules_.rules();
  return std::any_of(names_.begin(), names_.end(),
                     [&](const std::string& name) { return rules.header_may_name(bytes, name); });
}

bool OnePassBatch::run_edits(PhysicalLines& in, const std::vector<std::size_t>& edits,
                             std::string& text, std::string_view first_line_end,
                             const platform::TextCodec* held_in, KeyModel& model,
                             std::optional<char> behind_cr_start) const {
  std::string next;
  // Where the model is still to be learned, the section's first key line
  // before its edits is the one the sections below see, unless an edit
  // changes it.
  std::optional<std::string> first;
  if (model.learn && !model.known) first = first_key_model(text, rules_.rules());
  // The plain writes of the section the text opens with go to an index of
  // its lines where it answers them exactly; any other edit runs on the
  // whole text, as the index gives it back.
  std::optional<SectionIndex> index;
  // Whether the text as it is now is not to be indexed (a single edit
  // costs one rewrite either way).
  bool unindexed = behind_cr_start.has_value() || edits.size() < indexed_runs_from;
  for (std::size_t i : edits) {
    const Edit& edit = (*edits_)[i];
    if (!unindexed && SectionIndex::may_answer(edit, modes_[i], rules_)) {
      if (!index) index = SectionIndex::build(text, rules_);
      // No text yet (new sections to come) is no reason to give up on one.
      unindexed = !index && !text.empty();
      RewriteOutcome outcome;
      if (index && index->holds(edit.section) &&
          index->apply(in, edit, modes_[i], first_line_end, held_in,
                       model.known ? model.text : "", outcome)) {
        if (outcome.styled_by_file && model.unsteady) return false;
        if (first && index->first_key_model() != *first) model.unsteady = true;
        continue;
      }
    }
    if (index) {
      index->text(text);
      index.reset();
    }
    // An edit of another kind may change what kept the text from an index.
    if (!SectionIndex::may_answer(edit, modes_[i], rules_))
      unindexed = behind_cr_start.has_value() || edits.size() < indexed_runs_from;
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
    // Each edit one by one reads the whole text by its first line end: one
    // that changes how it reads would make the edits behind it read the
    // text otherwise.
    if (behind_cr_start && !reads_with_cr_line_ends(text, *behind_cr_start)) return false;
    if (first && first_key_model(text, rules_.rules()) != *first) model.unsteady = true;
  }
  if (index) index->text(text);
  if (first && !first->empty() && !model.unsteady) {
    model.text = std::move(*first);
    model.known = true;
  }
  return true;
}

// The walk of the old text: the text outside the sections the batch changes
// is copied once as it lies; each such section, when the walk reaches it, is
// lifted out into memory, and put back with its edits made once its end is
// reached. The walk stops once every such section is behind, or as soon as
// one pass is seen not to give the bytes of the edits one by one.
class OnePassBatch::Walk final : public LineEditor {
 public:
  Walk(OnePassBatch& batch, platform::FileSystem& fs, SectionPass& pass)
      : batch_(batch),
        edit_lines_(fs),
        pass_(pass),
        lines_(pass.in()),
        out_(pass.out()),
        line_(pass.line()),
        start_(*batch.rules_.rules().header_start()),
        text_start_(lines_.position()) {
    model_.learn = KeyLineStyle(batch.rules_.rules(), {}).learning();
  }

  // Where the walk stopped before the end of the text, what the batch gives.
  std::optional<Result> result;

  bool reach_line(SectionPass&) override {
    if (reached_) {
      reached_ = false;
      return true;
    }
    // While the first key line is still to be learned (outside a lifted
    // section, whose edits tell it), the lines are looked at one by one up
    // to the next header.
    learning_ = model_.learn && !model_.known && !model_.unsteady && !open_group_;
    if (learning_) return true;
    return reached(copy_to_header());
  }

  CurrentLine::Detail detail() const override {
    return learning_ ? CurrentLine::Detail::all : CurrentLine::Detail::class_only;
  }

  bool line(SectionPass&) override { return learning_ ? learn_line() : at_header(); }

  // The end of the text: the last section, where it is lifted out, and the
  // new sections, whose edits run on it in script order.
  Result end();

 private:
  // Where the section lifted out opens a text whose lines end in CR, which
  // its edits must leave so: the byte behind it, the first of the line
  // looked at ('\0' at the end of the text).
  std::optional<char> behind_cr_start(bool at_end) const {
    if (!lifted_at_start_ || !lines_.cr_line_ends()) return std::nullopt;
    if (at_end) return '\0';
    if (lines_.has_leading_crs()) return '\r';
    return line_.raw().empty() ? '\0' : line_.raw().front();
  }

  // Lines go to the section lifted out, where one is, else on to out.
  TextOutput& sink() { return lifted_ ? *lifted_ : out_; }

  bool copy_to_header() {
    return pass_.copy_to_header(sink(), start_, [&](std::string_view bytes) {
      return open_group_ || batch_.may_name_a_group(bytes);
    });
  }

  // The walk has come to the next header (found), or to the end.
  bool reached(bool found) {
    if (lifted_ && lifted_->failed()) return stop(Result::needs_chain);  // too large to hold
    return found;
  }

  bool stop(Result r) {
    result = r;
    return false;
  }

  void copy_line() {
    if (line_.taken())
      lines_.copy_taken_line(sink(), line_.raw());
    else
      lines_.copy_content(sink());
    lines_.copy_line_end(sink());
  }

  // A line looked at while the first key line is learned: a header ends
  // the learning, which the header is then looked at again for.
  bool learn_line() {
    if (!line_.view().class_known) line_.take_whole();
    if (line_.view().kind == LineKind::header && !line_.taken()) {
      learning_ = false;
      reached_ = true;
      return reached(true);
    }
    if (line_.view().kind == LineKind::key) {
      if (line_.view().delimiter_at == npos && !line_.whole() && !line_.taken()) line_.take_whole();
      if (line_.view().delimiter_at != npos) {
        model_.text = key_model_of(line_.view(), line_.text());
        model_.known = true;
      }
    }
    copy_line();
    if (!model_.known) return true;
    learning_ = false;
    reached_ = true;
    return reached(copy_to_header());
  }

  // A section lifted out gets its edits and goes to out.
  bool put_back() {
    bool done = batch_.run_edits(edit_lines_, batch_.groups_[*open_group_].edits, section_,
                                 lines_.first_line_end(), out_.codec(), model_,
                                 behind_cr_start(false)) &&
                (section_.empty() || section_.back() != ctrl_z);
    out_.write_raw(section_);
    section_.clear();
    lifted_.reset();
    open_group_.reset();
    return done;
  }

  // A header the bulk copy stopped at (or a line whose class its first
  // bytes did not settle), and the group whose section it opens.
  bool at_header() {
    if (!line_.view().class_known) line_.take_whole();
    std::optional<std::size_t> group;
    bool header = line_.view().kind == LineKind::header;
    if (header) {
      const LineView* v = &line_.view();
      if (!v->name_whole && !v->whole && v->name.end - v->name.begin <= batch_.longest_name_ &&
          !line_.taken()) {
        line_.take_whole();
        v = &line_.view();
      }
      if (v->name_whole || v->whole) group = batch_.group_named(v->name.of(line_.text()));
      if (group && batch_.groups_[*group].found) group.reset();  // only a name's first section
    }
    if (header && open_group_ && !put_back()) return stop(Result::needs_chain);
    if (header && !group && found_groups_ == batch_.groups_.size()) {
      // Every section the batch changes is behind: the rest of the text is
      // copied as it lies, inside the host where it can be.
      if (line_.taken()) {
        lines_.copy_taken_line(out_, line_.raw());
        lines_.copy_line_end(out_);
      }
      pass_.copy_rest();
      if (lines_.failed()) return stop(Result::read_failed);
      pass_.end_text();
      return stop(Result::written);
    }
    // Deleting the section that opens the text makes another line the
    // first, whose line end the edits behind the delete read the text by.
    if (group && lines_.line_offset() == text_start_ &&
        batch_.deletes_before_an_edit(batch_.groups_[*group]))
      return stop(Result::needs_chain);
    // In a text whose lines end in CR an LF is text, and a section delete
    // can make a line that begins with one follow the first line end, which
    // is then read as CR LF by the edits behind it, one by one.
    if (group && lines_.cr_line_ends() && batch_.deletes_section(batch_.groups_[*group]))
      return stop(Result::needs_chain);
    if (group) {
      ++found_groups_;
      lifted_at_start_ = lines_.line_offset() == text_start_;
      batch_.groups_[*group].found = true;
      open_group_ = group;
      section_.clear();
      lifted_.emplace(section_, section_limit);
    }
    copy_line();
    return true;
  }

  OnePassBatch& batch_;
  PhysicalLines edit_lines_;  // reads the sections lifted out, for their edits
  SectionPass& pass_;
  PhysicalLines& lines_;
  TextOutput& out_;
  CurrentLine& line_;
  const HeaderStart& start_;
  const long long text_start_;
  KeyModel model_;
  bool learning_ = false;  // the lines are looked at one by one for the first key line
  bool reached_ = false;   // a header is next, reached by a line's step
  std::string section_;    // the section lifted out now, and its group
  std::optional<TextOutput> lifted_;
  std::optional<std::size_t> open_group_;
  bool lifted_at_start_ = false;  // that section begins the text
  std::size_t found_groups_ = 0;
};

OnePassBatch::Result OnePassBatch::Walk::end() {
  // A walk that ran to the end of the text line by line comes to it here.
  if (learning_) {
    reached(false);
    if (result) return *result;
  }
  if (lines_.failed()) return Result::read_failed;
  if (lifted_ && lifted_->failed()) return Result::needs_chain;

  std::vector<std::size_t> at_end;
  if (open_group_) at_end = batch_.groups_[*open_group_].edits;
  for (const Group& group : batch_.groups_)
    if (!group.found) at_end.insert(at_end.end(), group.edits.begin(), group.edits.end());
  if (at_end.empty()) {
    pass_.end_text();
    return Result::written;
  }
  std::sort(at_end.begin(), at_end.end());
  if (open_group_) {
    // A last byte 0x1A of the section is text: one more follows, which the
    // section's reader takes for the end mark.
    if (!section_.empty() && section_.back() == ctrl_z) section_ += ctrl_z;
    lifted_.reset();
  } else if (lines_.position() != text_start_ &&
             !out_.ends_with(lines_.cr_line_ends() ? '\r' : '\n')) {
    // New sections behind a last line without a line end: how that line
    // ends depends on how the single write reads it.
    return Result::needs_chain;
  }
  model_.learn = false;  // nothing lies below the end
  if (!batch_.run_edits(edit_lines_, at_end, section_, lines_.first_line_end(), out_.codec(),
                        model_, open_group_ ? behind_cr_start(true) : std::nullopt))
    return Result::needs_chain;
  out_.write_raw(section_);
  return Result::written;
}

OnePassBatch::Result OnePassBatch::run(platform::FileSystem& fs, ByteSource& old,
                                       TextOutput& out) {
  for (Group& group : groups_) group.found = false;
  PhysicalLines lines(fs);
  lines.open(old);
  // A text whose lines end in CR is handed on with CR and LF exchanged, and
  // lifted sections are held so; out exchanges them back.
  SectionPass pass(lines, out, rules_.rules(), LineReader::rewrite_look);
  Walk walk(*this, fs, pass);
  pass.walk(walk);
  if (walk.result) return *walk.result;
  return walk.end();
}

}  // namespace quill::profile
