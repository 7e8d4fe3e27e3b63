#include "front/entry.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
  quill::platform::ProcessStart start(argc, argv);
  return quill::front::run_entry(start.argc(), start.argv());
}
