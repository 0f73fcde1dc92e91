// The library's entry routine: nothing to set up or tear down on process or
// thread attach or detach, so it always reports success.
#include "platform/win32/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
