/*
 * Answers what a line means for the entry above it in two fixed ways: in one, no line below a key
 * line carries its value on; in the other, indentation decides. Neither class holds data, so one
 * const instance of each, built at the first call, is shared by reference.
 */
#include "profile/rules/entry_grouping.h"

namespace quill::profile {

namespace {

class OneLineValues final : public EntryGrouping {
 public:
  Match joins_value(const LineView&, std::size_t) const override { return Match::no; }
  bool value_may_go_on(const LineView&) const override { return false; }
  bool may_lie_inside(LineKind) const override { return false; }
  bool names_entry(bool) const override { return true; }
  bool laid_out_over_lines(std::string_view) const override { return false; }
  bool indentation_joins(std::size_t) const override { return false; }
};

class ValuesOverLines final : public EntryGrouping {
 public:
  Match joins_value(const LineView& line, std::size_t key_depth) const override {
    if (!line.continues_known) return Match::undecided;
    return continues(line, key_depth) ? Match::yes : Match::no;
  }
  bool value_may_go_on(const LineView&) const override { return true; }
  bool may_lie_inside(LineKind kind) const override {
    return kind == LineKind::blank || kind == LineKind::comment;
  }
  bool names_entry(bool delimited) const override { return delimited; }
  bool laid_out_over_lines(std::string_view value) const override {
    return value.find('\n') != std::string_view::npos;
  }
  bool indentation_joins(std::size_t depth) const override { return depth > 0; }
};

}  // namespace

const EntryGrouping& EntryGrouping::one_line_values() {
  static const OneLineValues grouping;
  return grouping;
}

const EntryGrouping& EntryGrouping::values_over_lines() {
  static const ValuesOverLines grouping;
  return grouping;
}

}  // namespace quill::profile
