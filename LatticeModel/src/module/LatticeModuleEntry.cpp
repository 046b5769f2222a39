// The Windows entry point. The library has no per-thread state, so it asks the loader to stop
// sending thread attach and detach notifications, and answers every notification with success.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
