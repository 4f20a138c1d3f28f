/*
 * Supplies the Windows calls behind the run driver: file output, process-wide set-up, module
 * loading, capture and process exit. Refusals reach the caller as false or nullopt, except that
 * load_module throws a Failure, and the error-mode and DPI calls report nothing. The error mode
 * has to be set before load_module to affect it. The watchdog and end_process both leave through
 * TerminateProcess, so neither waits for plug-in code. The format runs only forward to the
 * functions that do the work.
 */
#include "win32_host_platform.h"

#include "clap_run.h"
#include "failure.h"
#include "format_entry_points.h"
#include "scoped_handle.h"
#include "wide_text.h"

#include <array>
#include <objbase.h>
#include <thread>
#include <windows.h>

namespace quillarby::plugin_host {
namespace {

using FileHandle = ScopedHandle<HANDLE, CloseHandle>;

constexpr DWORD error_bad_exe_format = 193;

} // namespace

// Replaces an existing file. Empty input succeeds and leaves an empty file, while a failed write
// may leave a partial one behind.
bool Win32HostPlatform::write_whole_file(const std::u16string& path, std::string_view bytes) {
    const std::wstring wide_path = to_wide(path);
    HANDLE raw = CreateFileW(wide_path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // A short write counts as failure, so the byte count is compared as well as the result.
    const bool wrote =
        WriteFile(raw, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
        written == bytes.size();
    // The handle is closed even when the write failed, and an error reported at closing also makes
    // the result false.
    const bool closed = CloseHandle(raw) != 0;
    return wrote && closed;
}

// The thread is detached and cannot be cancelled, so it ends the process even while the main
// thread hangs. A timeout of -1 converts to INFINITE and never fires.
void Win32HostPlatform::start_watchdog(std::int32_t timeout_ms) {
    std::thread([timeout_ms] {
        Sleep(static_cast<DWORD>(timeout_ms));
        TerminateProcess(GetCurrentProcess(), exit_timed_out);
    }).detach();
}

void Win32HostPlatform::suppress_error_boxes() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

std::optional<std::u16string> Win32HostPlatform::thread_desktop_name() {
    // The call takes its size in bytes: 128 characters of two bytes give 256. A name that does not
    // fit makes it fail, which yields nullopt.
    std::array<wchar_t, 128> name{};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name.data(),
                                   static_cast<DWORD>(name.size() * sizeof(wchar_t)), &needed)) {
        return std::nullopt;
    }
    name.back() = L'\0';
    return from_wide(std::wstring_view(name.data()));
}

void Win32HostPlatform::set_per_monitor_dpi_awareness() {
    // Looked up at run time: older systems lack the call, and its result is not used anyway.
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto set_context = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set_context != nullptr) {
        set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
    }
}

// S_FALSE, returned when this thread already has a matching apartment, counts as success; a thread
// already in the multithreaded apartment yields false.
bool Win32HostPlatform::initialize_com() {
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ModuleHandle Win32HostPlatform::load_module(const std::u16string& resolved_path) {
    const std::wstring wide_path = to_wide(resolved_path);
    // The altered search path looks for the module's own dependencies beside the module instead of
    // beside the host program; it needs an absolute path.
    const HMODULE module =
        LoadLibraryExW(wide_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        // GetLastError is read before any other call can overwrite it. A missing dependency ends
        // up as "load_failed".
        throw Failure{GetLastError() == error_bad_exe_format ? "unsupported_architecture"
                                                             : "load_failed"};
    }
    return module;
}

void Win32HostPlatform::free_module(ModuleHandle module) {
    FreeLibrary(static_cast<HMODULE>(module));
}

void Win32HostPlatform::capture_stable_frame(const CaptureContext& context, WindowHandle window,
                                             const EditorTick& tick) {
    // The qualifier selects the free function; the bare name would find this member first.
    plugin_host::capture_stable_frame(context, static_cast<HWND>(window), tick);
}

void Win32HostPlatform::end_process(int exit_code) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
    // TerminateProcess on the own process does not return; should it, leave without clean-up.
    std::_Exit(exit_code);
}

std::string Win32FormatRuns::run_vst2_module(ModuleHandle module, bool capture,
                                             const std::string& class_id_utf8,
                                             const CaptureCallback& capture_callback,
                                             const StageRecorder& stage_recorder) {
    return run_vst2_module_win32(module, capture, class_id_utf8, capture_callback, stage_recorder);
}

std::string Win32FormatRuns::run_clap_module(ModuleHandle module, const std::u16string& module_path,
                                             bool capture, const std::string& class_id_utf8,
                                             const CaptureCallback& capture_callback,
                                             const StageRecorder& stage_recorder) {
    return plugin_host::run_clap_module(loader_platform_, clock_, module, module_path, capture,
                                        class_id_utf8, capture_callback, stage_recorder);
}

void Win32FormatRuns::run_vst3_module(const Vst3RunInput& input) {
    run_vst3_module_win32(input);
}

} // namespace quillarby::plugin_host
