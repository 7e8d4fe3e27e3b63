#include "front/dispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "env/parent_environment.h"
#include "front/argument_check.h"
#include "front/edit_script.h"
#include "front/help_pages.h"
#include "front/messages.h"
#include "front/unified_diff.h"
#include "front/version_banner.h"
#include "platform/console.h"
#include "platform/shell_assignments.h"
#include "profile/edits/edit_batch.h"
#include "profile/read/key_lines.h"
#include "profile/edits/merge_plan.h"
#include "profile/read/reader.h"
#include "profile/replace/replacement_preview.h"
#include "profile/text/text_conventions.h"
#include "profile/edits/writer.h"

namespace quill::front {

namespace {

constexpr std::size_t value_size = 8192;
constexpr std::size_t list_start_size = 1024;
constexpr std::size_t word_limit = value_size - 1;

const char* text_or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// Calls each non-empty name among the first names of a list (NUL-terminated
// names). An empty name (a key line "=x", a header "[]") names nothing that
// can be looked up or written, so it is passed over and the walk goes on:
// the names behind it are not dropped.
template <typename Visit>
void for_each_name(const std::vector<char>& list, std::size_t names, Visit&& visit) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < names && at < list.size(); ++i) {
    const char* name = list.data() + at;
    std::size_t length = strnlen(name, list.size() - at);
    if (at + length == list.size()) break;  // cut without its NUL
    if (length > 0) visit(name);
    at += length + 1;
  }
}

// The number of names in the first bytes of a key list.
std::size_t names_in_bytes(const std::vector<char>& list, std::size_t bytes) {
  return static_cast<std::size_t>(std::count(list.begin(), list.begin() + static_cast<long>(bytes), '\0'));
}

// Text streamed to standard output as it is read. A section's entries are
// one line each, "name=value"; a value that spans lines (as the config
// rules read them) goes on over lines that each begin with a tab, so every
// entry's first line begins with its name and the text reads back as the
// same value.
class OutputSink final : public profile::TextSink, public profile::SectionSink {
 public:
  explicit OutputSink(platform::Console& console) : console_(console) {}
  void put(std::string_view text) override { console_.write_output(text); }
  void begin_entry(std::string_view name) override {
    console_.write_output(name);
    console_.write_output("=");
  }
  void put_value(std::string_view text) override {
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(lf + 1)) {
      console_.write_output(text.substr(0, lf + 1));
      console_.write_output("\t");
    }
    console_.write_output(text);
  }
  void end_entry() override { console_.write_output("\n"); }

 private:
  platform::Console& console_;
};

// Values streamed to standard output, one per line.
class ValueLines final : public profile::ValueSink {
 public:
  explicit ValueLines(platform::Console& console) : console_(console) {}
  void put_value(std::string_view text) override { console_.write_output(text); }
  void end_value() override { console_.write_output("\n"); }

 private:
  platform::Console& console_;
};

// The keys of a section with their values, each name once where it first
// stands (the line of a repeated key that the rules say counts settles its
// value), as an export hands them on.
class SectionKeys final : public profile::SectionSink {
 public:
  struct Key {
    std::string name;
    std::string value;
  };
  explicit SectionKeys(const profile::LineRules& rules) : rules_(rules) {}
  void begin_entry(std::string_view name) override {
    auto [at, added] = seen_.emplace(rules_.key_name_key(name), keys_.size());
    keeping_ = added || rules_.counting_line() == profile::RepeatedKey::last;
    if (added)
      keys_.push_back({std::string(name), {}});
    else if (keeping_)
      keys_[at->second].value.clear();
    current_ = at->second;
  }
  void put_value(std::string_view text) override {
    if (keeping_) keys_[current_].value += text;
  }
  void end_entry() override { keeping_ = false; }
  const std::vector<Key>& keys() const { return keys_; }

 private:
  const profile::LineRules& rules_;
  std::vector<Key> keys_;
  std::unordered_map<std::string, std::size_t> seen_;  // a name's key: where it stands
  std::size_t current_ = 0;
  bool keeping_ = false;
};

bool same_size(const profile::Outcome& outcome) {
  return outcome.old_size == outcome.new_size;
}

// One command being carried out: its row, its arguments and what the run
// works with.
class Dispatch {
 public:
  Dispatch(const CommandEntry& row, CommandArguments arguments, const ProgramFileName& program,
           const RunContext& context)
      : row_(row),
        args_(std::move(arguments)),
        program_(program),
        context_(context),
        fs_(context.fs),
        console_(context.console),
        // The command's profile (a merge's target) settles the rules of the
        // whole command: a merge reads its source as the target will read
        // what it copies.
        rules_(context.rules.for_profile(args_.file ? *args_.file : std::string())),
        dry_run_(context.dry_run) {}

  CommandResult run() {
    // A fourth argument that begins with '-' is replaced by a word from
    // standard input. Without a word the command is not carried out.
    if (args_.value && !args_.value->empty() && (*args_.value)[0] == '-') {
      std::string word;
      switch (console_.read_input_word(word, word_limit)) {
        case platform::WordRead::ok:
          args_.value = std::move(word);
          break;
        case platform::WordRead::failed:
          report(console_, program_,
                 "standard input could not be read; the command was not carried out.");
          return host_failure();
        case platform::WordRead::no_word:
          report(console_, program_, no_input_word());
          return usage_error();
        case platform::WordRead::too_long:
          report(console_, program_, input_word_too_long(word_limit));
          return usage_error();
      }
    }
    if (refused_for_nul()) return usage_error();
    switch (row_.action) {
      case Action::read:
        return with_output_checked(read_value());
      case Action::read_section:
        return with_output_checked(read_section());
      case Action::list_sections:
        return list_sections();
      case Action::list_keys:
        return list_keys();
      case Action::read_to_environment:
        return read_to_environment();
      case Action::read_all:
        return with_output_checked(read_all());
      case Action::exists:
        return exists();
      case Action::export_section:
        return with_output_checked(export_section());
      case Action::edit:
        return shown(edit());
      case Action::clean_up:
        return shown(clean_up());
      case Action::merge:
        return shown(merge());
      case Action::apply: {
        CommandResult applied =
            apply_script(file(), *args_.script(), program_, context_, rules_, replacer());
        show_change(file());
        return shown(applied);
      }
      case Action::help:
        show_help_pages(program_, console_);
        return done();
      case Action::version:
        print_version(console_);
        return done();
    }
    return nothing();
  }

 private:
  const std::string& file() const { return *args_.file; }

  // Where a change goes: to the file, or, in a dry run, into the preview.
  profile::Replacer& replacer() {
    if (dry_run_) return preview_;
    return context_.replacer;
  }

  // In a dry run: the change the preview holds, as a unified diff of the
  // file's text under the name given, on standard output. Nothing when
  // there is no change (or no new text was made); a line for a new file
  // that would be empty.
  void show_change(const std::string& name) {
    if (!dry_run_ || !preview_.change()) return;
    const profile::ReplacementPreview::Change& change = *preview_.change();
    // A new file without text is a change no diff can show: a line says so.
    if (!change.old_file && change.hunks.empty()) {
      console_.write_output(empty_file_shown(name));
      return;
    }
    if (change.hunks.empty()) return;
    // The diff is of the text; where that is not the file's bytes, a line
    // before it names the encoding they are in.
    if (!change.encoding.empty()) console_.write_output(encoding_shown(name, change.encoding));
    console_.write_output(diff_header(name, change.old_file));
    console_.write_output(change.hunks);
  }

  // A dry run's diff is its output, which must reach standard output whole.
  CommandResult shown(CommandResult result) {
    return dry_run_ ? with_output_checked(result) : result;
  }

  // An argument the command uses that holds a NUL byte can't be given to
  // the engine whole, so the command is refused. The names and the value
  // of an edit are tested with the rest of their form.
  bool refused_for_nul() {
    const std::optional<std::string>* used[] = {&args_.file, &args_.section, &args_.key,
                                               &args_.value};
    int tested = row_.action == Action::edit ? 1 : max_args(row_);
    for (int i = 0; i < tested && i < 4; ++i) {
      if (*used[i] && holds_nul(**used[i])) {
        report(console_, program_,
               std::string(argument_name(row_, i)) +
                   " holds a NUL byte; the command was not carried out.");
        return true;
      }
    }
    return false;
  }

  // What a command that prints its findings reports: its own result when
  // all of its output was written, else 0 and one line on standard error.
  CommandResult with_output_checked(CommandResult result) {
    if (console_.flush_output()) return result;
    report(console_, program_,
           "the output could not be written (" + console_.output_failure() + ").");
    return host_failure();
  }

  // A read cut short by a read error, or of a file that is there but could
  // not be opened, reports it and fails, whatever it found. A missing file
  // is no failure: it holds nothing.
  template <typename Read>
  CommandResult found_unless_failed(bool found, const Read& read) {
    if (read.unopened != platform::HostError::none) {
      report(console_, program_, not_opened(file(), read.unopened));
      return host_failure();
    }
    if (!read.read_failed) return found_or_not(found);
    report(console_, program_, not_read_whole(file()));
    return host_failure();
  }

  // A list or lookup that did not read the whole file: its failure.
  template <typename Read>
  static bool incomplete(const Read& read) {
    return read.read_failed || read.unopened != platform::HostError::none;
  }

  CommandResult read_value() {
    OutputSink out(console_);
    profile::ReadFound found = profile::stream_value(fs_, file().c_str(), args_.section->c_str(),
                                                     args_.key->c_str(), out, rules_);
    // A file that could not be opened gives no value, not even an empty one.
    if (found.unopened == platform::HostError::none) console_.write_output("\n");
    return found_unless_failed(found.found, found);
  }

  CommandResult read_section() {
    OutputSink out(console_);
    profile::ReadFound found =
        profile::stream_section(fs_, file().c_str(), args_.section->c_str(), out, rules_);
    return found_unless_failed(found.found, found);
  }

  // The key list of section, grown until it fits so no key is dropped. The
  // engine stops listing once a single byte is left, so a count of size - 1
  // may hide further keys just as size does.
  std::vector<char> all_keys(profile::ReadCount& listed) {
    std::vector<char> list(list_start_size);
    for (;;) {
      listed = profile::list_keys(fs_, args_.section->c_str(), list.data(), list.size(),
                                  file().c_str(), rules_);
      if (incomplete(listed) || listed.count + 1 < list.size()) return list;
      list.resize(list.size() * 2);
    }
  }

  // The section list of file, grown until it fits; the count of header lines.
  std::vector<char> all_sections(profile::ReadCount& listed) {
    std::vector<char> list(list_start_size);
    for (;;) {
      list.back() = 1;  // written only when the list fills the buffer
      listed = profile::list_sections(fs_, list.data(), list.size(), file().c_str(), rules_);
      if (incomplete(listed) || list.back() != '\0') return list;
      list.resize(list.size() * 2);
    }
  }

  // Every header line's name, one per line; an empty name gives an empty
  // line. Nothing is printed when the file could not be read to its end.
  CommandResult list_sections() {
    profile::ReadCount listed;
    std::vector<char> sections = all_sections(listed);
    if (incomplete(listed)) return found_unless_failed(false, listed);
    std::size_t at = 0;
    for (std::size_t i = 0; i < listed.count && at < sections.size(); ++i) {
      std::string line(sections.data() + at, strnlen(sections.data() + at, sections.size() - at));
      at += line.size() + 1;
      line += '\n';
      console_.write_output(line);
    }
    return found_or_not(listed.count != 0);
  }

  // The key names read_section shows, without their values.
  CommandResult list_keys() {
    profile::ReadCount listed;
    std::vector<char> keys = all_keys(listed);
    if (incomplete(listed)) return found_unless_failed(false, listed);
    if (listed.count == 0) return nothing();
    for_each_name(keys, names_in_bytes(keys, listed.count), [&](const char* key) {
      std::string line = key;
      line += '\n';
      console_.write_output(line);
    });
    return done();
  }

  // The environment is changed only after the whole lookup could be made;
  // a dry run leaves it as it is.
  CommandResult read_to_environment() {
    std::vector<char> value(value_size);
    profile::ReadCount length =
        profile::get_string(fs_, args_.section->c_str(), args_.key->c_str(), "", value.data(),
                            value.size(), file().c_str(), rules_);
    if (incomplete(length)) return found_unless_failed(false, length);
    std::string name = *args_.variable();
    if (!dry_run_) context_.parent.set_variable(std::move(name), value.data());
    return found_or_not(length.count != 0);
  }

  // Every value of the key in the first section of its name, one per line.
  CommandResult read_all() {
    ValueLines out(console_);
    profile::ReadFound found = profile::stream_all_values(
        fs_, file().c_str(), args_.section->c_str(), args_.key->c_str(), out, rules_);
    return found_unless_failed(found.found, found);
  }

  CommandResult exists() {
    const char* key = args_.key ? args_.key->c_str() : nullptr;
    profile::ReadFound found =
        profile::find_section_or_key(fs_, file().c_str(), args_.section->c_str(), key, rules_);
    return found_unless_failed(found.found, found);
  }

  // Each key of the section as an assignment the host's shell evaluates,
  // written only once the whole section could be read. A key whose name
  // (behind the prefix) the shell can't take is skipped and named.
  CommandResult export_section() {
    SectionKeys keys(rules_.rules());
    profile::ReadFound found =
        profile::stream_section(fs_, file().c_str(), args_.section->c_str(), keys, rules_);
    if (incomplete(found)) return found_unless_failed(false, found);
    const std::string prefix = args_.prefix().value_or("");
    const platform::ShellAssignments& shell = context_.shell;
    bool any = false;
    for (const SectionKeys::Key& key : keys.keys()) {
      std::string variable = prefix + key.name;
      platform::AssignmentText text = shell.assignment(variable, key.value);
      if (!text.ok()) {
        report(console_, program_,
               not_exported(key.name, variable, *text.refusal));
        continue;
      }
      console_.write_output(text.text);
      any = true;
    }
    return found_or_not(any);
  }

  CommandResult edit() {
    profile::Edit edit = edit_of(row_, args_);
    if (std::optional<Flaw> flaw = structure_flaw(edit, rules_)) {
      report(console_, program_, not_changed(file(), flaw->text()));
      return usage_error();
    }
    profile::Outcome written = profile::write_profile(
        fs_, edit.mode, edit.section.c_str(), text_or_null(edit.key), text_or_null(edit.value),
        file().c_str(), rules_, replacer());
    report_outcome(console_, program_, file(), written, &edit);
    show_change(file());
    return edit_result(written);
  }

  // What a single edit came to. A change the arguments can't make is a
  // usage error; a command that takes something away and found nothing to
  // take, an uncomment that found nothing, or a rename that found no name
  // or a taken one, did nothing.
  CommandResult edit_result(const profile::Outcome& written) {
    using profile::Reason;
    int status = written.count != 0 ? 1 : 0;
    switch (written.reason) {
      case Reason::done:
        return {status, CommandOutcome::done};
      case Reason::nothing_to_do:
      case Reason::nothing_to_remove:
      case Reason::nothing_to_uncomment:
      case Reason::nothing_to_rename:
      case Reason::name_taken:
        return nothing(status);
      case Reason::missing_argument:
      case Reason::empty_section_name:
      case Reason::blank_section_name:
      case Reason::empty_key:
      case Reason::empty_new_name:
      // A value the file's lines around it would change, refused as one
      // that would change the file's structure.
      case Reason::comment_begun:
        return usage_error(status);
      default:
        return host_failure(status);
    }
  }

  CommandResult clean_up() {
    profile::Outcome cleaned = profile::clean_up_profile(fs_, file().c_str(), rules_, replacer());
    report_outcome(console_, program_, file(), cleaned, nullptr);
    show_change(file());
    int status = cleaned.count != 0 ? 1 : 0;
    switch (cleaned.reason) {
      case profile::Reason::done:
        return same_size(cleaned) ? nothing(status) : done(status);
      case profile::Reason::nothing_to_do:
        return nothing(status);
      case profile::Reason::missing_argument:
        return usage_error(status);
      default:
        return host_failure(status);
    }
  }

  // The source is read once, and every write of the merge reaches the target
  // in one replacement, or none does.
  CommandResult merge() {
    const std::string& target = *args_.target();
    const std::string& source = *args_.source();
    profile::MergePlan plan = profile::plan_merge(fs_, source.c_str(), rules_);
    if (plan.unopened != platform::HostError::none) {
      report(console_, program_, source_not_opened(target, source, plan.unopened));
      return host_failure();
    }
    if (plan.read_failed) {
      report(console_, program_,
             not_changed(target, "the source " + source + " could not be read to its end"));
      return host_failure();
    }
    if (plan.header_count == 0) return nothing();
    for (const profile::Edit& write : plan.writes) {
      if (std::optional<Flaw> flaw = structure_flaw(write, rules_)) {
        std::string why = "a ";
        why += flaw->part;
        why += " of the source ";
        why += flaw->why;
        report(console_, program_, not_changed(target, why));
        return usage_error();
      }
    }
    if (plan.writes.empty()) return done();
    profile::Outcome outcome =
        profile::apply_edits(fs_, target.c_str(), plan.writes, rules_, replacer());
    show_change(target);
    // A write of an empty value, which a write alone reports as none but
    // makes, is not said.
    const profile::Edit* failed =
        outcome.failed_edit ? &plan.writes[*outcome.failed_edit] : nullptr;
    if (outcome.reason != profile::Reason::empty_value)
      report_outcome(console_, program_, target, outcome, failed);
    return batch_result(outcome);
  }

  const CommandEntry& row_;
  CommandArguments args_;
  const ProgramFileName& program_;
  const RunContext& context_;
  platform::FileSystem& fs_;
  platform::Console& console_;
  profile::NameRules rules_;
  bool dry_run_;
  profile::ReplacementPreview preview_;
};

}  // namespace

CommandResult dispatch_command(const CommandEntry& row, CommandArguments arguments,
                               const ProgramFileName& program, const RunContext& context) {
  return Dispatch(row, std::move(arguments), program, context).run();
}

}  // namespace quill::front
