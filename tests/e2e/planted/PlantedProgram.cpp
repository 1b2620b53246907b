// A stranger's regsvr32.exe planted beside the setup: it leaves a marker when it runs.
#include "tests/e2e/planted/Marker.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  LeaveMarker(nullptr, ".ran");
  return 0;
}
