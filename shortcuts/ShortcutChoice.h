#pragma once

namespace qm::shortcuts {

// The shortcuts the user ticked on the Files Locations page.
struct ShortcutChoice {
  bool startMenu = false;
  bool desktop = false;
  bool quickLaunch = false;
};

}  // namespace qm::shortcuts
