// Test program served as an update package (windows_updater_test.cpp): when it runs, it writes
// the path of its own file and the number of its arguments to the file that
// QUILLARBY_UPDATE_PACKAGE_MARKER names, so the test sees which file was started and how.

#include <cstdlib>
#include <fstream>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t**) {
    const wchar_t* marker = _wgetenv(L"QUILLARBY_UPDATE_PACKAGE_MARKER");
    if (marker == nullptr) {
        return 2;
    }
    wchar_t own[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH * 4);
    const int size = WideCharToMultiByte(CP_UTF8, 0, own, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string path(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, own, static_cast<int>(length), path.data(), size, nullptr,
                        nullptr);
    std::ofstream out(marker, std::ios::binary);
    out << path << "\n" << argc << "\n";
    return out ? 0 : 1;
}
