// How a page's file dialog request sets up the system's common item dialog.

#include "file_dialog_plan.h"

#include <gtest/gtest.h>
#include <set>
#include <shobjidl.h>

namespace quillarby::desktop::windows_host {
namespace {

const FolderTest kFolders = [](const std::wstring& path) {
    static const std::set<std::wstring> folders = {L"C:\\Sounds", L"C:\\", L"D:\\Exports"};
    return folders.contains(path);
};

TEST(FileDialogPlan, ChoosesTheDialogAndItsOptionsByKind) {
    struct Case {
        FileDialogKind kind;
        bool multiple;
        bool save_dialog;
        DWORD options;
    };
    constexpr DWORD kAlways = FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    const Case cases[] = {
        {FileDialogKind::open_files, false, false, kAlways | FOS_FILEMUSTEXIST},
        {FileDialogKind::open_files, true, false,
         kAlways | FOS_FILEMUSTEXIST | FOS_ALLOWMULTISELECT},
        {FileDialogKind::open_folders, false, false, kAlways | FOS_PICKFOLDERS},
        {FileDialogKind::open_folders, true, false,
         kAlways | FOS_PICKFOLDERS | FOS_ALLOWMULTISELECT},
        {FileDialogKind::save, false, true, kAlways | FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN},
    };
    for (const auto& [kind, multiple, save_dialog, options] : cases) {
        FileDialogRequest request;
        request.kind = kind;
        request.multiple = multiple;
        const auto plan = plan_file_dialog(request, kFolders);
        EXPECT_EQ(plan.save_dialog, save_dialog) << static_cast<int>(kind) << multiple;
        EXPECT_EQ(plan.options, options) << static_cast<int>(kind) << multiple;
    }
}

TEST(FileDialogPlan, TurnsFiltersIntoNamedPatternsAndKeepsTheTitle) {
    FileDialogRequest request;
    request.title = "Send audio to folder \xE5\xA3\xB0";
    request.filters = {
        {"Audio", {"wav", "flac", "aif"}}, {"Nothing", {}}, {"Learning data", {"qblearn"}}};
    const auto plan = plan_file_dialog(request, kFolders);
    EXPECT_EQ(plan.title, L"Send audio to folder \x58F0");
    const std::vector<FileDialogFilterSpec> expected = {{L"Audio", L"*.wav;*.flac;*.aif"},
                                                        {L"Learning data", L"*.qblearn"}};
    EXPECT_EQ(plan.filters, expected);
}

TEST(FileDialogPlan, SplitsTheDefaultPathIntoStartFolderAndProposedName) {
    struct Case {
        FileDialogKind kind;
        std::string default_path;
        std::wstring folder;
        std::wstring file_name;
    };
    const Case cases[] = {
        {FileDialogKind::open_files, "", L"", L""},
        {FileDialogKind::open_folders, "C:\\Sounds", L"C:\\Sounds", L""},
        {FileDialogKind::open_files, "C:/Sounds", L"C:\\Sounds", L""},
        {FileDialogKind::open_files, "C:\\Sounds\\rain.wav", L"C:\\Sounds", L""},
        {FileDialogKind::save, "C:\\Sounds", L"C:\\Sounds", L""},
        {FileDialogKind::save, "D:/Exports/session.qblearn", L"D:\\Exports", L"session.qblearn"},
        {FileDialogKind::save, "C:\\top.qblearn", L"C:\\", L"top.qblearn"},
        {FileDialogKind::save, "E:\\Gone\\take.qblearn", L"", L"take.qblearn"},
        {FileDialogKind::save, "export.qblearn", L"", L"export.qblearn"},
    };
    for (const auto& [kind, default_path, folder, file_name] : cases) {
        FileDialogRequest request;
        request.kind = kind;
        request.default_path = default_path;
        const auto plan = plan_file_dialog(request, kFolders);
        EXPECT_EQ(plan.folder, folder) << default_path;
        EXPECT_EQ(plan.file_name, file_name) << default_path;
    }
}

} // namespace
} // namespace quillarby::desktop::windows_host
