// A bare GUI program that carries the patcher's resources. It writes to the file named by
// its argument what Windows made of its manifest, as UTF-16 text, one line each:
//   the identity of the program's own assembly, as Windows encodes it;
//   the identity of the assembly that comctl32.dll is loaded from, empty when the
//   library is not redirected to a side-by-side assembly.
// Exit code 0 when the file was written, 1 when not.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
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

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2) return 1;

    // Looked up as the loader does for LoadLibrary: the active context, then the
    // program's default one, which its manifest made.
    ACTCTX_SECTION_KEYED_DATA found = {};
    found.cbSize = sizeof found;
    std::wstring own, controls;
    if (FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                 ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &found)) {
        own = identity(found.hActCtx, 1);
        controls = identity(found.hActCtx, found.ulAssemblyRosterIndex);
        ReleaseActCtx(found.hActCtx);
    } else {
        HANDLE context = nullptr;
        if (GetCurrentActCtx(&context) && context) {
            own = identity(context, 1);
            ReleaseActCtx(context);
        }
    }

    FILE* out = _wfopen(arguments[1], L"wb");
    if (!out) return 1;
    std::wstring text = own + L"\n" + controls + L"\n";
    bool written = fwrite(text.data(), sizeof(wchar_t), text.size(), out) == text.size();
    return fclose(out) == 0 && written ? 0 : 1;
}
