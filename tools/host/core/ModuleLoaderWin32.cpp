// The Windows loader: LoadLibrary and GetProcAddress, as a Windows host loads the DLL.
#include "ModuleLoader.h"

#include "WindowsApi.h"

#include <filesystem>

namespace varnel::host {

namespace {

std::string LastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = text != nullptr ? text : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

} // namespace

ModuleLoader::ModuleLoader(const std::string& path) : path_(path) {
    // A bare name would make LoadLibrary search the system's folders; load what was named.
    std::filesystem::path resolved = std::filesystem::u8path(path);
    if (!resolved.has_parent_path())
        resolved = std::filesystem::current_path() / resolved;
    HMODULE module = LoadLibraryExW(resolved.c_str(), nullptr, 0);
    if (module == nullptr)
        throw HostError("cannot load module " + path + ": " + LastErrorText());
    handle_ = module;
    entry_ = reinterpret_cast<VarnelCreatePlugInstanceFn>(
        reinterpret_cast<void*>(GetProcAddress(module, VARNEL_ENTRY_NAME)));
    if (!entry_) {
        FreeLibrary(module);
        throw HostError("module " + path + " has no " VARNEL_ENTRY_NAME);
    }
}

ModuleLoader::~ModuleLoader() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

std::string ModuleLoader::DefaultModulePath() {
    std::wstring exe(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0 || n >= exe.size())
        return kFileName;
    exe.resize(n);
    // Beside the program, as a Windows installation has it; else where the build puts it.
    const std::filesystem::path folder = std::filesystem::path(exe).parent_path();
    std::filesystem::path module = folder / kFileName;
    std::error_code error;
    if (!std::filesystem::exists(module, error))
        module = folder.parent_path() / "lib" / kFileName;
    const std::u8string utf8 = module.u8string();
    return std::string(utf8.begin(), utf8.end());
}

RuntimeLibrary::RuntimeLibrary(const std::string&) {}

RuntimeLibrary::~RuntimeLibrary() = default;

} // namespace varnel::host
