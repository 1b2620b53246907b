#include "wizard/FormInstallWindow.h"

#include <limits>

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace qm::wizard {

void FormInstallWindow::SaveLicense(const std::string& path) {
  const std::string rtf = license_.RichText();
  if (rtf.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw EStreamError("Stream write error");
  }
  const auto file = files_.OpenFile(path, platform::FileOpen::Create);
  platform::WriteBuffer(*file, rtf.data(), static_cast<std::int32_t>(rtf.size()));
}

}  // namespace qm::wizard
