// POSIX hosts keep text as UTF-8 and take it as it lies.
#include "platform/code_page.h"

namespace quill::platform {

const TextCodec* file_code_page() { return nullptr; }
const TextCodec* console_code_page() { return nullptr; }

}  // namespace quill::platform
