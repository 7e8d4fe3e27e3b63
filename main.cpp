#include "front/entry.h"

int main(int argc, char** argv) { return quill::front::run_entry(argc, argv); }
