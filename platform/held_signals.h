// Holds the signals that would end the process while a file is being
// replaced, so a replacement is always completed or abandoned whole.
#pragma once

namespace quill::platform {

class HeldSignals {
 public:
  // Holds every catchable signal that would end the process (hang-up,
  // interrupt, quit, termination, the user, timer and profiling signals, a
  // broken pipe and the CPU limit) until destruction, and lets a file-size
  // limit show as a failed write instead of ending the process.
  HeldSignals();
  // Releases the held signals; one that arrived meanwhile is delivered now.
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  unsigned char saved_[256];  // the host's saved signal state
};

}  // namespace quill::platform
