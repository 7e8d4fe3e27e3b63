// The exit statuses a POSIX shell reads, chosen with QUILL_STATUS=posix:
// 0 when a command did what it was asked, so that `set -e`, `if` and `&&`
// take it as success; without the variable the program's own statuses hold.
#pragma once

namespace quill::front {

// What a command's run came to, as far as its exit status tells.
enum class CommandOutcome {
  done,          // did what it was asked: a value found, a change made, a list not empty
  nothing,       // found nothing, or had nothing to do
  usage_error,   // an unknown command word, too few or too many arguments, a response
                 // file or script that cannot be read or parsed, a refused argument
  host_failure,  // the host refused or failed: rights, a lock, the disk, input or
                 // output, the encoding, a file replaced or changed meanwhile
};

// The status for outcome: 0 done, 1 nothing, 2 a usage error, 3 a host failure.
int posix_status(CommandOutcome outcome);

}  // namespace quill::front
