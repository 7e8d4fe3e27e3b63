// Holds the signals that would end the process while a file is being
// replaced, so a replacement is always completed or abandoned whole.
#pragma once

namespace quill::platform {

class HeldSignals {
 public:
  // Holds every signal that would end the process and can be held, until
  // destruction: hang-up, interrupt, quit, termination, the user, timer and
  // profiling signals, a broken pipe, the CPU limit, input possible, power
  // failure, a coprocessor stack fault, a bad system call and the real-time
  // signals, where the host has them (not those that report a fault of the
  // program's own, which the host delivers held or not). A file-size limit
  // shows as a failed write instead of ending the process.
  HeldSignals();
  // Releases the held signals; one that arrived meanwhile is delivered now.
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  unsigned char saved_[256];  // the host's saved signal state
};

}  // namespace quill::platform
