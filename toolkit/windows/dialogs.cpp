// The system's file and folder dialogs, for the Toolkit.

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <new>

#include "core/string.h"
#include "core/utf.h"
#include "toolkit/dialog_text.h"
#include "toolkit/windows/toolkit.h"

namespace libvexa {

namespace {

// The file dialogs' path buffer, in UTF-16 units with the terminator: the longest
// path Windows handles. The folder dialog's calls write MAX_PATH units at most.
constexpr uint32_t filePathUnits = 32767 + 1;
constexpr uint32_t folderPathUnits = MAX_PATH;

// Stores the dialog's path in result when the user chose one and it fits whole;
// otherwise the empty text. Returns whether the path was stored.
bool storeResult(bool chosen, const wchar_t* path, char* result, uint32_t resultSize) {
    result[0] = 0;
    if (!chosen) return false;
    core::utf8_copy text(path);
    if (text.length() == 0 || text.length() >= resultSize) return false;
    core::copy_limited(result, text, resultSize);
    return true;
}

enum class FileDialog { open, save };

bool showFileDialog(FileDialog kind, HWND owner, char* result, uint32_t resultSize, const char* start,
                    const char* filter) {
    if (!result || resultSize == 0) return false;
    core::utf16_copy wideFilter(vexa::fileDialogFilter(filter).data());
    // The tabs end the texts of the list; the conversion's second zero closes it.
    wchar_t* unit = wideFilter.data();
    for (uint32_t i = 0, n = wideFilter.length(); i < n; i++) {
        if (unit[i] == L'\t') unit[i] = 0;
    }
    core::utf16_copy folder(vexa::fileDialogFolder(start).data());
    std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[filePathUnits]());
    if (!path) {
        result[0] = 0;
        return false;
    }

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = wideFilter;
    dialog.lpstrFile = path.get();
    dialog.nMaxFile = filePathUnits;
    dialog.lpstrInitialDir = folder;
    dialog.lpstrDefExt = L"";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    // Opening takes only a file that exists. Saving may name a new file, and asks
    // before it names one that exists, which the caller is about to overwrite.
    dialog.Flags |= kind == FileDialog::open ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    bool chosen = (kind == FileDialog::open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog)) != 0;
    return storeResult(chosen, path.get(), result, resultSize);
}

}  // namespace

bool pToolkit::fileOpen(HWND owner, char* result, uint32_t resultSize, const char* start,
                        const char* filter) {
    return showFileDialog(FileDialog::open, owner, result, resultSize, start, filter);
}

bool pToolkit::fileSave(HWND owner, char* result, uint32_t resultSize, const char* start,
                        const char* filter) {
    return showFileDialog(FileDialog::save, owner, result, resultSize, start, filter);
}

bool pToolkit::folderSelect(HWND owner, char* result, uint32_t resultSize) {
    if (!result || resultSize == 0) return false;
    // The dialog of the new style is made of COM objects, which need the thread's
    // apartment; a thread that has one already keeps it.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t path[folderPathUnits] = {};
    BROWSEINFOW dialog = {};
    dialog.hwndOwner = owner;
    dialog.pszDisplayName = path;
    dialog.lpszTitle = L"";
    dialog.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;

    bool chosen = false;
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&dialog)) {
        // The path replaces the display name in the same buffer.
        chosen = SHGetPathFromIDListW(item, path) != 0;
        IMalloc* allocator = nullptr;
        if (SUCCEEDED(SHGetMalloc(&allocator))) {
            allocator->Free(item);
            allocator->Release();
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return storeResult(chosen, path, result, resultSize);
}

}  // namespace libvexa
