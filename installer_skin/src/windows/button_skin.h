#pragma once
// Subclass procedures that paint push buttons, check boxes and radio buttons.

#include "control_geometry.h"

#include <windows.h>

namespace quillarby::skin {

// Reference data: the ButtonKind.
LRESULT CALLBACK button_skin_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR subclass_id, DWORD_PTR reference);
// For auto check boxes and auto radio buttons; reference data 0.
LRESULT CALLBACK check_skin_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 UINT_PTR subclass_id, DWORD_PTR reference);

} // namespace quillarby::skin
