// A batch of edits made in one pass over the old text: the edits are
// grouped by the section they name; the text outside the sections they
// change is copied once, as it lies; each such section is lifted out into
// memory when the pass reaches it, and its edits run on it there in script
// order through the rewrite engine, as they would on the whole text; new
// sections come at the end the same way. Where one pass could give other
// bytes than the edits one by one (see OnePassBatch::plan), or a section
// is too large to hold, the batch says so and is made edit by edit instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/text/byte_source.h"
#include "profile/text/physical_lines.h"
#include "profile/edits/edit.h"
#include "profile/rules/name_rules.h"
#include "profile/write_mode.h"

namespace quill::profile {

class OnePassBatch {
 public:
  // The most bytes of one section (or of the end of the text with the new
  // sections) held in memory; a larger one is left to the edits one by one.
  static constexpr std::size_t section_limit = 8u << 20;

  enum class Result {
    written,      // out holds the new text
    needs_chain,  // one pass can't be shown to give the same bytes
    read_failed,  // the old text could not be read whole
  };

  // The batch in one pass, or none where the script alone rules it out: an
  // edit whose arguments can't make a write (the chain finds which fails
  // first), a section rename (it looks at every header), or a section
  // delete followed by any edit but the delete of another section (the
  // deleted section's comments and blank lines join the section before it,
  // and the text's first line may change).
  static std::optional<OnePassBatch> plan(const std::vector<Edit>& edits, NameRules rules);

  // Writes the new text of old to out. Any result but written leaves out
  // to be dropped.
  Result run(platform::FileSystem& fs, ByteSource& old, platform::TextOutput& out);

 private:
  struct Group {
    std::vector<std::size_t> edits;  // indexes into the batch, in script order
    bool found = false;              // the section is in the text
  };

  // The first key line of the text written so far, which new key lines of
  // a section without key lines are made like, where the rules make them
  // so: learned from the lines copied and the sections put back. Unsteady
  // when the edits of a section put back changed it on their way: the
  // edits of a later section, made before them one by one, saw another.
  struct KeyModel {
    bool learn = false;    // the rules make new key lines like the file's
    bool known = false;    // text is the first key line's front
    bool unsteady = false;
    std::string text;
  };

  // The walk of the old text that lifts the sections out (one_pass_batch.cpp).
  class Walk;

  OnePassBatch(const std::vector<Edit>& edits, std::vector<Mode> modes, NameRules rules);
  // The group whose section a header of this name is, if any.
  std::optional<std::size_t> group_named(std::string_view name) const;
  // Whether bytes behind a header's mark may name a group's section.
  bool may_name_a_group(std::string_view bytes) const;
  // Whether the group deletes its section and an edit follows the delete.
  bool deletes_before_an_edit(const Group& group) const;
  // Whether the group deletes its section.
  bool deletes_section(const Group& group) const;
  // Runs the edits on text in memory; false when one of them fails, a
  // character the encoding held_in (if any) cannot hold failing it too, or
  // when one makes a text whose lines end in CR read otherwise: with
  // behind_cr_start, text opens such a text (held with CR and LF
  // exchanged), and that is the byte behind it there ('\0': none).
  // in reads the text, its buffer kept from section to section.
  bool run_edits(PhysicalLines& in, const std::vector<std::size_t>& edits,
                 std::string& text, std::string_view first_line_end,
                 const platform::TextCodec* held_in, KeyModel& model,
                 std::optional<char> behind_cr_start) const;

  const std::vector<Edit>* edits_;
  std::vector<Mode> modes_;
  NameRules rules_;
  std::vector<Group> groups_;
  std::unordered_map<std::string, std::size_t> group_of_name_;  // by section_key
  std::vector<std::string> names_;  // each group's name, as the rules give it
  std::size_t longest_name_ = 0;
};

}  // namespace quill::profile
