// A bare GUI program that carries the patcher's resources. It writes to the file named by
// its argument what Windows made of its manifest, as UTF-16 text, one line each:
//   the identity of the program's own assembly, as Windows encodes it;
//   the identity of the assembly that comctl32.dll is loaded from, empty when the
//   library is not redirected to a side-by-side assembly;
//   the settings dpiAware and dpiAwareness, as Windows reads them (empty when unset);
//   the requested run level and whether it asks for UI access, as two numbers;
//   the ids of the supported versions of Windows, in the manifest's order, each as
//   {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx} in lower case, separated by spaces.
// Exit code 0 when the file was written, 1 when not.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The encoded identity of assembly number index (1 is the program's own) in context.
std::wstring identity(HANDLE context, DWORD index) {
    SIZE_T size = 0;
    QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &size);
    if (size == 0) return L"";
    std::vector<uint8_t> buffer(size);
    if (!QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, buffer.data(), size,
                      &size))
        return L"";
    auto* details = reinterpret_cast<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    if (!details->lpAssemblyEncodedAssemblyIdentity) return L"";
    return std::wstring(details->lpAssemblyEncodedAssemblyIdentity,
                        details->ulEncodedAssemblyIdentityLength / sizeof(wchar_t));
}

// A setting of the manifest's windowsSettings in the namespace where Windows looks for it.
std::wstring setting(HANDLE context, const wchar_t* space, const wchar_t* name) {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, value, 255, &written)) return L"";
    return value;
}

std::wstring runLevel(HANDLE context) {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    SIZE_T size = 0;
    if (!QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level, sizeof level,
                      &size))
        return L"";
    return std::to_wstring(int(level.RunLevel)) + L" " + std::to_wstring(level.UiAccess);
}

std::wstring supportedVersions(HANDLE context) {
    SIZE_T size = 0;
    QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, nullptr, 0, &size);
    if (size < sizeof(DWORD)) return L"";
    std::vector<uint8_t> buffer(size);
    if (!QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer.data(), size,
                      &size))
        return L"";
    // A count, then the elements: each an id and a type, which newer systems (and Wine)
    // follow with a 64-bit version and align to 8 bytes. The size tells which.
    DWORD count = *reinterpret_cast<const DWORD*>(buffer.data());
    size_t header = 4, stride = 20;
    if (count > 0 && size == 8 + 32 * size_t(count)) {
        header = 8;
        stride = 32;
    } else if (size != 4 + 20 * size_t(count)) {
        return L"";
    }
    std::wstring ids;
    for (DWORD i = 0; i < count; i++) {
        COMPATIBILITY_CONTEXT_ELEMENT element;
        memcpy(&element, buffer.data() + header + i * stride, sizeof element);
        if (element.Type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
        const GUID& id = element.Id;
        wchar_t text[40] = {};
        swprintf(text, 40, L"{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1, id.Data2,
                 id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                 id.Data4[6], id.Data4[7]);
        ids += (ids.empty() ? L"" : L" ") + std::wstring(text);
    }
    return ids;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2) return 1;

    // Looked up as the loader does for LoadLibrary: the active context, then the
    // program's default one, which its manifest made.
    ACTCTX_SECTION_KEYED_DATA found = {};
    found.cbSize = sizeof found;
    HANDLE context = nullptr;
    std::wstring own, controls;
    if (FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                 ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &found)) {
        context = found.hActCtx;
        controls = identity(context, found.ulAssemblyRosterIndex);
    } else if (!GetCurrentActCtx(&context)) {
        context = nullptr;
    }
    std::wstring text;
    if (context) {
        const wchar_t* settings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
        const wchar_t* settings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
        text = identity(context, 1) + L"\n" + controls + L"\n" + setting(context, settings2005, L"dpiAware") +
               L"\n" + setting(context, settings2016, L"dpiAwareness") + L"\n" + runLevel(context) + L"\n" +
               supportedVersions(context) + L"\n";
        ReleaseActCtx(context);
    } else {
        text = L"\n\n\n\n\n\n";
    }

    FILE* out = _wfopen(arguments[1], L"wb");
    if (!out) return 1;
    bool written = fwrite(text.data(), sizeof(wchar_t), text.size(), out) == text.size();
    return fclose(out) == 0 && written ? 0 : 1;
}
