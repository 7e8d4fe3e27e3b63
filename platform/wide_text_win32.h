// Conversions between the UTF-8 text the program works in and the UTF-16
// text of the Windows interfaces.
#pragma once

#include <string>
#include <string_view>

namespace quill::platform {

// Bytes that are not valid UTF-8 become U+FFFD.
std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);

}  // namespace quill::platform
