#pragma once

// The registry places the installation reads and writes.
namespace qm::install {

// The auto-start list, the same path under the machine's and the user's root.
inline constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The installed program's own auto-start value: a fixed name, whatever the product is called.
inline constexpr char kAutoStartValue[] = "Quillmark";

// The application's settings under the user's root.
inline constexpr char kSettingsKey[] = "Software\\Velko\\Quillmark";

// The Windows XP firewall's list of authorised programs, under the machine's root.
inline constexpr char kFirewallListKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
    "StandardProfile\\AuthorizedApplications\\List";

}  // namespace qm::install
