#pragma once

namespace qm::datafile {

// Every record of both files lives in this section.
inline constexpr char kSetupSection[] = "Setup";

// Setup.000, in the order start-up reads them.
inline constexpr char kApplicationRecord[] = "Application";  // the ZIP archive of the files
inline constexpr char kAppNameRecord[] = "AppName";
inline constexpr char kVersionRecord[] = "Version";
inline constexpr char kCommentsRecord[] = "Comments";
inline constexpr char kSupportRecord[] = "Support";
inline constexpr char kMailProgRecord[] = "MailProg";
inline constexpr char kLicenseRecord[] = "License";  // Rich Text
inline constexpr char kIconRecord[] = "Icon";        // bitmap, 32 x 32
inline constexpr char kOELogoRecord[] = "OELogo";    // bitmap, 48 x 48

// Uninstall.000, for the application's uninstall program.
inline constexpr char kUninstallAppNameRecord[] = "AppName";
inline constexpr char kShortRecord[] = "Short";          // shortcut paths, one a line
inline constexpr char kStartProgRecord[] = "StartProg";  // the program group folder

// The Ident that matches any entry of its section.
inline constexpr char kWildcardIdent[] = "$test";

}  // namespace qm::datafile
