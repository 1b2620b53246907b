#pragma once

#include <string>

#include "common/MessagePump.h"

namespace qm {

// What the file installation needs of the window: the progress bar, the licence view's
// document and the window's messages while it waits.
class InstallWindow : public MessagePump {
 public:
  virtual void SetProgressMax(int max) = 0;
  virtual void SetProgressPosition(int position) = 0;
  // Writes the licence view's whole document as rich text into the file, replacing it.
  virtual void SaveLicense(const std::string& path) = 0;
};

}  // namespace qm
