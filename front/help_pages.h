// The three help pages and the pager that shows them.
#pragma once

#include <functional>
#include <string_view>

#include "front/program_file_name.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace quill::front {

// Page texts for the keys '1', '2' and '3', byte for byte as shown: 24 lines
// filled out with blanks, the last (the prompt) ended by a carriage return
// alone so that what follows overwrites it.
extern const char* const help_pages[3];

// Shows page 1 behind the program's base name, then the page of each key
// '1' to '3' pressed (the page on screen included), until another key or
// until no key can come; ends with a line end. Keys come from the console
// keyboard; everything goes to standard error, both the console's.
void show_help_pages(const ProgramFileName& program, platform::Console& console);

// The same pager over any keyboard, writing each piece through write.
void show_help_pages(std::string_view base_name, platform::Keyboard& keyboard,
                     const std::function<void(std::string_view)>& write);

}  // namespace quill::front
