// The program's own path split into its DOS parts. Messages and help pages
// print base_name.
#pragma once

namespace quill::front {

struct ProgramFileName {
  char drive[4];
  char directory[131];
  char base_name[10];
  char extension[6];
  char file_name[145];
};

// Splits path (entry 0 of the argument vector; may be null) into its parts,
// each cut to what its field holds.
ProgramFileName make_program_file_name(const char* path);

}  // namespace quill::front
