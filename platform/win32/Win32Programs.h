#pragma once

#include "platform/Programs.h"
#include "platform/win32/ShellLibraries.h"

namespace qm::platform::win32 {

// LoadLibraryEx with the library's own folder searched first, GetSystemDirectory, and
// ShellExecuteEx (from shell32.dll in the system folder) with the process handle kept for the
// wait.
class Win32Programs : public Programs {
 public:
  // The shell's functions are the libraries', which outlive this.
  explicit Win32Programs(const ShellLibraries& libraries) : libraries_(libraries) {}

  std::unique_ptr<Library> LoadLibrary(const std::string& path) override;
  std::string SystemFolder() override;
  std::unique_ptr<StartedProgram> StartHidden(const std::string& program,
                                              const std::string& parameters) override;

 private:
  const ShellLibraries& libraries_;
};

}  // namespace qm::platform::win32
