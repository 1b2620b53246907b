// The link object and the special folders of the Win32 shell.
#include "platform/win32/WinApi.h"
// After windows.h.
#include <shlguid.h>

#include <array>

#include "base/ItemIdList.h"
#include "platform/win32/ComPtr.h"
#include "platform/win32/Win32Shell.h"

namespace qm::platform::win32 {

bool Win32Shell::SaveShellLink(const ShellLinkProperties& link, const std::string& linkPath) {
  // The shell walks a list by its sizes alone: a broken one would be read past its end.
  if (link.itemIdList && !IsWellFormedItemIdList(*link.itemIdList)) return false;

  if (libraries_.CoCreateInstance == nullptr) return false;
  // Declared first, so the interfaces below are released before COM is uninitialised.
  const ComScope com(libraries_);
  ComPtr<IShellLinkA> shellLink;
  if (FAILED(libraries_.CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkA, shellLink.Receive()))) {
    return false;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, file.Receive()))) return false;

  // The setters' results do not matter: Save answers for the link as a whole.
  shellLink->SetPath(link.targetPath.c_str());
  if (link.itemIdList) {
    shellLink->SetIDList(reinterpret_cast<LPCITEMIDLIST>(link.itemIdList->data()));
  }
  shellLink->SetDescription(link.description.c_str());
  shellLink->SetWorkingDirectory(link.workingFolder.c_str());
  shellLink->SetArguments(link.arguments.c_str());
  shellLink->SetIconLocation(link.iconFile.c_str(), link.iconIndex);
  if (link.hotKey != 0) shellLink->SetHotkey(link.hotKey);
  shellLink->SetShowCmd(link.showCommand);

  // The file name goes over as UTF-16 in a MAX_PATH buffer; a longer path does not convert.
  std::array<WCHAR, MAX_PATH> widePath{};
  if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath.data(), MAX_PATH) == 0) {
    return false;
  }
  return file->Save(widePath.data(), TRUE) == S_OK;
}

std::string Win32Shell::SpecialFolderPath(int csidl) {
  if (libraries_.SHGetSpecialFolderLocation == nullptr ||
      libraries_.SHGetPathFromIDListA == nullptr || libraries_.CoTaskMemFree == nullptr) {
    return {};
  }
  ITEMIDLIST* located = nullptr;
  const HRESULT result = libraries_.SHGetSpecialFolderLocation(nullptr, csidl, &located);
  const Pidl folder(located, PidlDeleter{libraries_.CoTaskMemFree});
  if (FAILED(result) || !folder) return {};
  // The call's contract fixes the buffer at MAX_PATH.
  std::array<char, MAX_PATH> path{};
  if (!libraries_.SHGetPathFromIDListA(folder.get(), path.data())) return {};
  return path.data();
}

}  // namespace qm::platform::win32
