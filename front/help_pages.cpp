#include "front/help_pages.h"

#include "platform/console.h"

namespace quill::front {

// Line 1 of each page follows the base name, hence its leading blank; the
// trailing blanks fill every line to its page's width.
const char* const help_pages[3] = {
    // Page 1
    " help, BASIC FUNCTIONS:                                                     \n"
    "                                                                             \n"
    "[-r | --read                  ] <ini file name> <section> <key>              \n"
    "[-w | --write                 ] <ini file name> <section> <key> <value>      \n"
    "[-a | --append                ] <ini file name> <section> <key> <value>      \n"
    "[-i | --insert  | --prepend   ] <ini file name> <section> <key> <value>      \n"
    "[-d | --delete  | --remove    ] <ini file name> <section> <key>              \n"
    "[-m | --merge                 ] <target file>   <source file>                \n"
    "[-e | --read_to_environment   ] <ini file name> <section> <key> <variable>   \n"
    "                                                                             \n"
    "                                                                             \n"
    "What the functions do:                                                       \n"
    "                                                                             \n"
    "read                    prints the value of the key,                         \n"
    "write                   changes the value of <key>,                          \n"
    "append                  appends a string to the value,                       \n"
    "insert, prepend         inserts a string before the value,                   \n"
    "delete, remove          removes the value,                                   \n"
    "merge                   merges source contents into target                   \n"
    "read_to_environment     reads a value into the given environment variable    \n"
    "                                                                             \n"
    "                                                                             \n"
    "                                                                             \n"
    "Hit '2' for advanced or '3' for misc. functions or ENTER to continue:        \r",
    // Page 2
    " help, ADVANCED FUNCTIONS:                                                  \n"
    "                                                                             \n"
    "[-c | --write_comment      ] <ini file name> <section> <key>                 \n"
    "[-q | --write_quoted       ] <ini file name> <section> <key> <value>         \n"
    "[-b | --write_blind        ] <ini file name> <section> <key> <value>         \n"
    "[     --write_pair         ] <ini file name> <section> <key> <value>         \n"
    "[     --comment_pair       ] <ini file name> <section> <key> <value>         \n"
    "[     --delete_pair        ] <ini file name> <section> <key> <value>         \n"
    "[     --delete_section     ] <ini file name> <section>                       \n"
    "[     --read_section       ] <ini file name> <section>                       \n"
    "                                                                             \n"
    "What the functions do:                                                       \n"
    "                                                                             \n"
    "comment_out             comments the value,                                  \n"
    "write_quoted            writes value with quotes around it,                  \n"
    "write_blind             writes the key into a section without search         \n"
    "write_pair              writes value only if the key/value pair doesn't exist\n"
    "comment_pair            comments a key/value pair                            \n"
    "delete_pair             deletes a key/value pair                             \n"
    "delete_section          removes an entire section from the file.             \n"
    "read_section            prints contents of a given section to stdout         \n"
    "                                                                             \n"
    "                                                                             \n"
    "Hit '1' for basic or '3' for miscellaneous functions or ENTER to continue:   \r",
    // Page 3
    " help, MISCELLANEOUS FUNCTIONS:                                             \n"
    "                                                                            \n"
    "[ -? | h | --help           ]                                               \n"
    "[ -v | --version            ]                                               \n"
    "[      --clean_up           ] <ini file name>                               \n"
    "[@filename]                                                                 \n"
    "                                                                            \n"
    "                                                                            \n"
    "                                                                            \n"
    "                                                                            \n"
    "                                                                            \n"
    "What the functions do:                                                      \n"
    "                                                                            \n"
    "help,?                  gives you this message,                             \n"
    "version                 identifies this build of the software,              \n"
    "clean_up                removes comments and empty lines from the file      \n"
    "@\t                     specifies a response file from which QUILL can fetch\n"
    "                        commands as if they were on the command line.       \n"
    "                        Each line in the response file contains a command   \n"
    "                        line parameter. For more info, read the manual.     \n"
    "                                                                            \n"
    "                                                                            \n"
    "                                                                            \n"
    "Hit '1' for basic or '2' for advanced functions or ENTER to continue:       \r",
};

// Runs until a key other than '1', '2' or '3' arrives, ENTER included, or until the keyboard has
// no key to give. All text goes through write and all keys come from keyboard, so the loop can run
// without a console. Neither is kept after the return.
void show_help_pages(std::string_view base_name, platform::Keyboard& keyboard,
                     const std::function<void(std::string_view)>& write) {
  // Holds the digit as a character, not an index. It starts at '1' and is replaced only by a key
  // that passed the range test below, so page - '1' stays within 0 to 2, the bounds of help_pages.
  unsigned char page = '1';
  for (;;) {
    // The base name has to come first and without a line end, as it begins the page's first line.
    // After a page change the cursor stands at the start of the old prompt, so the name and the
    // first line are written over it, and the blanks that end that line cover what is left of the
    // prompt.
    write(base_name);
    write(help_pages[page - '1']);
    std::optional<unsigned char> key = keyboard.read_key();
    // The test for a missing key comes first because an empty optional must not be dereferenced.
    // The range test then guards the array: '2' gives index 1, while '0' would give -1 and '4'
    // would give 3, one past the last page. Pressing the current page's own digit writes that page
    // again. A further page needs a wider range here as well as a larger array.
    if (!key || *key < '1' || *key > '3') break;
    page = *key;
  }
  // Reached on every normal way out of the loop. The last prompt left the cursor at the start of
  // its own line, so without this line feed the next output would be written over it.
  write("\n");
}

void show_help_pages(const ProgramFileName& program, platform::Console& console) {
  // The keyboard is set up before the first page, so that a key pressed as
  // soon as the page shows is neither echoed nor held back for a line end.
  std::unique_ptr<platform::Keyboard> keyboard = console.open_keyboard();
  show_help_pages(program.base_name, *keyboard,
                  [&console](std::string_view text) { console.write_error(text); });
}

}  // namespace quill::front
