#include "InfoCommand.h"

#include "ModuleLoader.h"
#include "ParameterNames.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <iomanip>

namespace varnel::host {

void PrintInfo(const std::string& modulePath, std::ostream& out) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const VarnelPlugInfo& info = plug.Info();

    out << "module      " << module.Path() << '\n'
        << "version     " << info.InfoVersion << '\n'
        << "long name   " << (info.LongName ? info.LongName : "") << '\n'
        << "short name  " << (info.ShortName ? info.ShortName : "") << '\n'
        << "flags       0x" << std::hex << std::setw(8) << std::setfill('0') << info.Flags
        << std::dec << std::setfill(' ') << '\n'
        << "parameters  " << info.NumParams << "\n\n";

    out << std::left << std::setw(6) << "index" << std::setw(20) << "name" << std::setw(10)
        << "value"
        << "text\n";
    for (int i = 0; i < info.NumParams; ++i) {
        host.ClearRecords();
        const std::int32_t value = plug.Parameter(i, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
        const auto hints = host.Hints();
        out << std::setw(6) << i << std::setw(20) << PlainName(plug.Name(i)) << std::setw(10)
            << value << (hints.empty() ? "-" : hints.back().text) << '\n';
    }
}

} // namespace varnel::host
