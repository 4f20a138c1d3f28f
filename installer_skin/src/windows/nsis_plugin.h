#pragma once
// Our own declarations of the installer's plug-in interface (Unicode build), written from its
// published description: the callback block handed to every export, the plug-in callback
// messages, and the signature of an export.

#include "nsis_stack.h"

#include <windows.h>

namespace quillarby::skin {

struct exec_flags_t; // the installer's execution flags; the skin never reads them

// Messages of a registered plug-in callback.
enum NSPIM { NSPIM_UNLOAD = 0, NSPIM_GUIUNLOAD = 1 };

using NsisPluginCallback = UINT_PTR (*)(NSPIM message);

struct extra_parameters {
    exec_flags_t* exec_flags;
    // Runs a script function; the address is the GetFunctionAddress value minus 1.
    int(__stdcall* ExecuteCodeSegment)(int code_address, HWND parent);
    void(__stdcall* validate_filename)(LPWSTR path);
    // Asks for a callback on the installer's unload messages; keeps the module loaded.
    int(__stdcall* RegisterPluginCallback)(HMODULE module, NsisPluginCallback callback);
};

} // namespace quillarby::skin

// Every export has this shape: undecorated, C calling convention, returns nothing.
#define QUILLARBY_SKIN_EXPORT extern "C" __declspec(dllexport) void __cdecl
#define QUILLARBY_SKIN_EXPORT_ARGS                                                                 \
    HWND hwndParent, int string_size, LPWSTR variables, quillarby::skin::stack_t **stacktop,       \
        quillarby::skin::extra_parameters *extra
