#include "platform/posix_shell_assignments.h"

namespace quill::platform {

namespace {

// Plain ranges, unlike isalpha, don't change with the locale and are defined for negative char
// values.
bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_byte(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

std::optional<AssignmentRefusal> check_name(std::string_view name) {
  using Kind = AssignmentRefusal::Kind;
  if (name.empty()) return AssignmentRefusal{Kind::empty_name};
  if (!is_name_start(name[0])) return AssignmentRefusal{Kind::name_start, static_cast<unsigned char>(name[0])};
  for (char c : name.substr(1))
    if (!is_name_byte(c)) return AssignmentRefusal{Kind::name_byte, static_cast<unsigned char>(c)};
  return std::nullopt;
}

// What sh, bash, ksh and zsh read or hold themselves (the read-only ones
// end a script that assigns them), and what the loader and the C library
// of the programs they start read. Names are told apart by letter case.
const ReservedNames& reserved_names() {
  static const ReservedNames names(
      ReservedNames::Case::exact,
      {
          // the POSIX shell's own
          "PATH", "IFS", "ENV", "CDPATH", "HOME", "SHELL", "PS1", "PS2", "PS3", "PS4", "PWD",
          "OLDPWD", "PPID", "OPTIND", "OPTARG", "LINENO", "MAIL", "MAILCHECK", "MAILPATH",
          "FCEDIT", "HISTFILE", "NLSPATH", "TMOUT", "FPATH",
          // bash's (its BASH_ names below) and the other shells' special ones
          "BASH", "BASHOPTS", "BASHPID", "SHELLOPTS", "POSIXLY_CORRECT", "PS0", "PROMPT_COMMAND",
          "GLOBIGNORE", "EXECIGNORE", "FIGNORE", "HOSTFILE", "INPUTRC", "OPTERR", "RANDOM",
          "SRANDOM", "SECONDS", "EPOCHSECONDS", "EPOCHREALTIME", "UID", "EUID", "GID", "EGID",
          "GROUPS", "FUNCNAME", "DIRSTACK", "PIPESTATUS", "HISTCMD", "SHLVL", "TIMEFORMAT",
          "COLUMNS", "LINES", "ZDOTDIR", "status", "path", "cdpath", "fpath",
          "manpath", "mailpath", "module_path",
          // what the C library and the programs started read
          "LANG", "LANGUAGE", "TZ", "TMPDIR", "TERM", "TERMINFO", "LOCPATH", "GCONV_PATH",
          "GLIBC_TUNABLES", "HOSTALIASES", "RES_OPTIONS", "LOCALDOMAIN",
      },
      {"BASH_", "LD_", "DYLD_", "LC_", "MALLOC_"});
  return names;
}

}  // namespace

AssignmentText PosixShellAssignments::assignment(std::string_view name, std::string_view value) const {
  if (auto refused = check_name(name)) return {{}, refused};
  if (reserved_names().holds(name))
    return {{}, AssignmentRefusal{AssignmentRefusal::Kind::reserved_name}};
  if (value.find('\0') != std::string_view::npos)
    return {{}, AssignmentRefusal{AssignmentRefusal::Kind::value_byte, 0}};
  std::string text(name);
  text += "='";
  for (char c : value) {
    if (c == '\'')
      text += "'\\''";
    else
      text += c;
  }
  text += "'\n";
  return {std::move(text), std::nullopt};
}

}  // namespace quill::platform
