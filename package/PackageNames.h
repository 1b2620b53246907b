#pragma once

// What the setup, qmpack and the uninstaller must agree on, written down once: the names of
// the records in Setup.000 and Uninstall.000, where the package travels, the texts that select
// the target mail program, and the files the setup leaves behind.
namespace qm::package {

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

// The setup program carries its package as this RT_RCDATA resource.
inline constexpr char kPackageResourceName[] = "SETRES";
// The uninstaller qmpack adds to a package carries, as this RT_RCDATA resource, the names of the
// files the setup extracts from the package's archive (a line list): the files it removes.
inline constexpr char kFileListResourceName[] = "QMFILES";

// The stub's own resources that the wizard shows, which qmpack check looks for: three bitmap
// files as RT_RCDATA (the side picture deflated: package/SidePicture.h), the search clip as a
// resource of the type "AVI" (the animation control's), and the window's icon (RT_GROUP_ICON).
inline constexpr char kHeaderGlyphResource[] = "QMHEADER";
inline constexpr char kSidePictureResource[] = "QMSIDE";
inline constexpr char kFolderGlyphResource[] = "QMFOLDER";
inline constexpr char kFindFileClipResource[] = "QMFINDFILE";
inline constexpr char kClipResourceType[] = "AVI";
inline constexpr char kMainIconResource[] = "MAINICON";

// The MailProg texts; compared exactly, byte for byte (0xAE is the registered sign).
inline constexpr char kOutlookExpress[] = "Microsoft\xAE Outlook Express";
inline constexpr char kOutlook[] = "Microsoft\xAE Outlook";

inline constexpr char kCompanyName[] = "Velko Solutions Ltd.";
// The vendor's folder above the proposed destination and above the program group; the
// uninstaller removes it only when it is empty.
inline constexpr char kVendorFolder[] = "Velko";

// Files by name: the package written beside the setup, the archive staged in the temporary
// folder, and the two files the setup adds to the destination folder.
inline constexpr char kSetupPackageFile[] = "Setup.000";
inline constexpr char kAppArchiveFile[] = "App.Zip";
inline constexpr char kUninstallDataFile[] = "Uninstall.000";
inline constexpr char kLicenseFile[] = "License.Rtf";
// The files the setup writes itself into the destination folder, beside the package's files.
inline constexpr const char* kFilesWrittenBySetup[] = {kLicenseFile, kUninstallDataFile};
// The application's own uninstaller in the destination folder, registered by the setup.
inline constexpr char kUninstallerFile[] = "Uninstall.Exe";
// The Outlook target's COM component among the installed files, registered by the setup.
inline constexpr char kComponentFile[] = "Quillmark.Dll";

}  // namespace qm::package
