/* A 32-bit DLL named like a CLAP module: the 64-bit host must refuse to load it. */
__declspec(dllexport) int clap_entry = 0;
