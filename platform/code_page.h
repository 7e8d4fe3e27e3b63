// The host's code pages, on a host that keeps text in them: the one that
// text without a byte-order mark is kept in (on Windows the ANSI code page,
// as the Windows profile functions read and write it), and the one console
// text is carried in (on Windows the console's output code page, or the
// OEM code page without a console: what a pipe, a redirection and a
// batch file's `for /f` carry). Where a host has none, or its code page is
// UTF-8, such text is UTF-8 and taken as it lies: null.
#pragma once

#include "platform/text_codec.h"

namespace quill::platform {

const TextCodec* file_code_page();
const TextCodec* console_code_page();

}  // namespace quill::platform
