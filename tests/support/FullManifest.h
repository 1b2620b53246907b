#pragma once

namespace qm::test {

// A manifest that uses every text and picture key, with comments, keys in any letter case and
// texts outside ASCII (UTF-8): the package tests build from it and the fuzzer starts from it.
inline constexpr char kFullManifest[] =
    "; the demo product\n"
    "[Setup]\n"
    "AppName = Velko Caf\xC3\xA9\n"
    "mailprog=OutlookExpress\n"
    "# comment\n"
    "VERSION = 2.1\n"
    "Comments = Mail add-on \xE2\x82\xAC\n"
    "Support = http://example.com/support\n"
    "License = licence.rtf\n"
    "Icon = pictures/icon.bmp\n"
    "OELogo = pictures/logo.bmp\n"
    "Files = product\n";

}  // namespace qm::test
