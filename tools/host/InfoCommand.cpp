/*
 * Loads the module, makes one instance in a test host and prints its parameter table, with the
 * info record before it if asked. Loader, host and instance are declared in that order, so the
 * instance is destroyed before the host and the module it depends on.
 */
#include "InfoCommand.h"

#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <iomanip>

namespace varnel::host {

void PrintInfo(const std::string& modulePath, std::ostream& out) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    const VarnelPlugInfo& info = plug.Info();

    // Null names print as empty, since streaming a null char pointer is undefined. Hex and the
    // zero fill persist on the stream, so both are reset before the count; flags of 0x21 print as
    // 0x00000021.
    out << "module      " << module.Path() << '\n'
        << "version     " << info.InfoVersion << '\n'
        << "long name   " << (info.LongName ? info.LongName : "") << '\n'
        << "short name  " << (info.ShortName ? info.ShortName : "") << '\n'
        << "flags       0x" << std::hex << std::setw(8) << std::setfill('0') << info.Flags
        << std::dec << std::setfill(' ') << '\n'
        << "parameters  " << info.NumParams << "\n\n";
    PrintParameters(catalog, plug, host, out);
}

void PrintParameterList(const std::string& modulePath, std::ostream& out) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    // The temporary catalog lives until the call returns.
    PrintParameters(ParameterCatalog(plug, host), plug, host, out);
}

} // namespace varnel::host
