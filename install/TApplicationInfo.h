#pragma once

#include <string>

namespace qm::install {

// The texts of an entry in the system's list of installed programs; each field is written under
// the value of the same name, in this order.
struct TApplicationInfo {
  std::string DisplayName;
  std::string Uninstallstring;
  std::string DisplayIcon;
  std::string ModifyPath;
  std::string ProductID;
  std::string Publisher;
  std::string DisplayVersion;
  std::string Contact;
  std::string HelpLink;
  std::string RegCompany;
  std::string RegOwner;
  std::string ReadMe;
  std::string URLUpdateInfo;
  std::string Comments;
};

}  // namespace qm::install
