// A stranger's Quillmark.Dll planted beside the setup: it leaves a marker when it is loaded and
// another when its registration is called.
#include "tests/e2e/planted/Marker.h"

namespace {
HMODULE self = nullptr;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    LeaveMarker(instance, ".loaded");
  }
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
  LeaveMarker(self, ".registered");
  return S_OK;
}
