/* A module named like a CLAP plug-in whose entry point refuses to load: the host's load fails. */
#include <windows.h>

__declspec(dllexport) int clap_entry = 0;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
