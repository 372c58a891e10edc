// The CLAP binary surface: the entry, the plug-in factory and descriptor, and the C tables of the
// plug-in and its extensions. Nothing that CLAP calls lets an exception through.
#include "ClapPlugin.h"
#include "Guarded.h"
#include "ProductInfo.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/plugin-factory.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace varnel::clap {

namespace {

// The closing nullptr marks the end for the host, as no count goes with the list.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};

namespace product = host::product;

#if defined(_WIN32)
// A set of single characters for find_last_of, not a sequence to match.
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// Filled by position, so the order must stay that of CLAP's struct. The host and each plug-in get
// its address, hence the static lifetime.
const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,
    product::kClapId,
    product::kFullName,
    product::kVendor,
    product::kWebPage,
    "",
    "",
    product::kVersion,
    product::kDescription,
    const_cast<const char**>(kFeatures),
};

// What init was given, for as long as a host keeps the library initialised: init and deinit
// may come in pairs any number of times, and only the last deinit forgets.
struct EntryState {
    // Guards both fields below; FactoryCreate takes it too, so it can't read the folder while init
    // or deinit changes it.
    std::mutex mutex;
    // Inits not yet matched by a deinit; zero means the folder is not valid.
    int initialised = 0;
    std::string folder;
};

// A local static is built on first use, and the language makes that first use thread-safe.
EntryState& Entry() {
    static EntryState state;
    return state;
}

// Calls a member and turns an exception into the given failure value.
template <typename Result, typename Call> Result Guarded(Result failure, Call&& call) {
    // The failure value also fixes the return type: false makes the whole call a bool.
    return host::Guarded("quillon.clap", failure, std::forward<Call>(call));
}

// Works only for tables whose plugin_data the ClapPlugin constructor set, which is how
// FactoryCreate makes them.
ClapPlugin& Of(const clap_plugin_t* plugin) {
    return ClapPlugin::From(plugin);
}

// clap.audio-ports
std::uint32_t AudioPortsCount(const clap_plugin_t* plugin, bool) {
    // Inputs and outputs have the same count, so the direction is not passed on.
    return Of(plugin).AudioPortCount();
}
bool AudioPortsGet(const clap_plugin_t* plugin, std::uint32_t index, bool isInput,
                   clap_audio_port_info_t* info) {
    return info && Of(plugin).AudioPortInfo(index, isInput, *info);
}
// The extension tables are filled by position and must follow the order of CLAP's structs; hosts
// keep pointers to them, so they are never temporaries.
const clap_plugin_audio_ports_t kAudioPorts = {AudioPortsCount, AudioPortsGet};

// clap.params
std::uint32_t ParamsCount(const clap_plugin_t* plugin) {
    return Of(plugin).ParamCount();
}
bool ParamsInfo(const clap_plugin_t* plugin, std::uint32_t index, clap_param_info_t* info) {
    return info && Of(plugin).ParamInfo(index, *info);
}
bool ParamsValue(const clap_plugin_t* plugin, clap_id id, double* value) {
    return value && Of(plugin).ParamValue(id, *value);
}
bool ParamsValueToText(const clap_plugin_t* plugin, clap_id id, double value, char* display,
                       std::uint32_t size) {
    // Guarded because the text is built in a std::string, which may fail to allocate.
    return Guarded(false, [&] { return Of(plugin).ValueToText(id, value, display, size); });
}
bool ParamsTextToValue(const clap_plugin_t* plugin, clap_id id, const char* display,
                       double* value) {
    // On failure the host's value is left as it was: the member writes it only after the text was
    // parsed.
    return value && Guarded(false, [&] { return Of(plugin).TextToValue(id, display, *value); });
}
void ParamsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                 const clap_output_events_t* out) {
    // Null lists need no test here, as Flush and SendEdits check both themselves. With no output
    // list, waiting edits still reach the module, but the host is not told.
    Of(plugin).Flush(in, out);
}
const clap_plugin_params_t kParams = {ParamsCount,       ParamsInfo,        ParamsValue,
                                      ParamsValueToText, ParamsTextToValue, ParamsFlush};

// clap.state
bool StateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    return stream && Guarded(false, [&] { return Of(plugin).Save(*stream); });
}
bool StateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    // Load reads the whole stream into memory and checks it before changing anything, so a failed
    // load leaves the current state.
    return stream && Guarded(false, [&] { return Of(plugin).Load(*stream); });
}
const clap_plugin_state_t kState = {StateSave, StateLoad};

// clap.timer-support
void TimerTick(const clap_plugin_t* plugin, clap_id timer) {
    // OnTimer returns nothing, while Guarded needs a result; the zero only serves that.
    Guarded(0, [&] {
        Of(plugin).OnTimer(timer);
        return 0;
    });
}
const clap_plugin_timer_support_t kTimerSupport = {TimerTick};

// clap.gui
bool GuiIsApiSupported(const clap_plugin_t*, const char* api, bool floating) {
    // Answered without the instance, so a host may ask before any editor exists.
    return ClapPlugin::IsGuiApiSupported(api, floating);
}
bool GuiPreferredApi(const clap_plugin_t*, const char** api, bool* floating) {
    if (!api || !floating)
        return false;
    *api = ClapPlugin::GuiApi();
    *floating = false;
    return true;
}
bool GuiCreate(const clap_plugin_t* plugin, const char* api, bool floating) {
    return Guarded(false, [&] { return Of(plugin).GuiCreate(api, floating); });
}
void GuiDestroy(const clap_plugin_t* plugin) {
    // Does nothing when no editor is open, so a second destroy has no effect.
    Of(plugin).GuiDestroy();
}
bool GuiSetScale(const clap_plugin_t* plugin, double scale) {
    return Of(plugin).GuiSetScale(scale);
}
bool GuiGetSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    // Fails until GuiCreate has made an editor, and for an editor with an empty size.
    return width && height && Of(plugin).GuiSize(*width, *height);
}
bool GuiCanResize(const clap_plugin_t*) {
    return false;
}
bool GuiResizeHints(const clap_plugin_t*, clap_gui_resize_hints_t* hints) {
    // Hosts ask even when can_resize says no (Qtractor reports a failure otherwise).
    if (!hints)
        return false;
    *hints = {};
    // The cleared hints say that neither direction can be resized, in line with GuiCanResize.
    return true;
}
bool GuiAdjustSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    // Not resizable: the one size there is.
    return GuiGetSize(plugin, width, height);
}
bool GuiSetSize(const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    // Succeeds only for the size the editor already has: at 558 by 400, a request for 558 by 400
    // is accepted and one for 558 by 401 refused.
    return GuiGetSize(plugin, &w, &h) && w == width && h == height;
}
bool GuiSetParent(const clap_plugin_t* plugin, const clap_window_t* window) {
    return window && Guarded(false, [&] { return Of(plugin).GuiSetParent(*window); });
}
bool GuiSetTransient(const clap_plugin_t*, const clap_window_t*) {
    // Transient windows belong to floating editors, which GuiIsApiSupported turns down.
    return false;
}
void GuiSuggestTitle(const clap_plugin_t*, const char*) {}
bool GuiShow(const clap_plugin_t* plugin) {
    return Of(plugin).GuiShow(true);
}
bool GuiHide(const clap_plugin_t* plugin) {
    return Of(plugin).GuiShow(false);
}
const clap_plugin_gui_t kGui = {
    GuiIsApiSupported, GuiPreferredApi, GuiCreate,       GuiDestroy,    GuiSetScale,
    GuiGetSize,        GuiCanResize,    GuiResizeHints,  GuiAdjustSize, GuiSetSize,
    GuiSetParent,      GuiSetTransient, GuiSuggestTitle, GuiShow,       GuiHide,
};

// The plug-in's own calls.
bool PluginInit(const clap_plugin_t* plugin) {
    return Guarded(false, [&] { return Of(plugin).Init(); });
}
void PluginDestroy(const clap_plugin_t* plugin) {
    // Ends the ownership that FactoryCreate handed to the host; the destructor closes an open
    // editor first. The plugin pointer is invalid afterwards.
    delete &Of(plugin);
}
bool PluginActivate(const clap_plugin_t* plugin, double sampleRate, std::uint32_t minFrames,
                    std::uint32_t maxFrames) {
    return Guarded(false, [&] { return Of(plugin).Activate(sampleRate, minFrames, maxFrames); });
}
void PluginDeactivate(const clap_plugin_t* plugin) {
    // Also restores a loaded state that the audio thread had not yet taken.
    Of(plugin).Deactivate();
}
bool PluginStartProcessing(const clap_plugin_t* plugin) {
    return Of(plugin).StartProcessing();
}
void PluginStopProcessing(const clap_plugin_t* plugin) {
    Of(plugin).StopProcessing();
}
void PluginReset(const clap_plugin_t* plugin) {
    Of(plugin).Reset();
}
clap_process_status PluginProcess(const clap_plugin_t* plugin, const clap_process_t* process) {
    // A null process is refused here, since the member takes a reference.
    return process ? Of(plugin).Process(*process) : CLAP_PROCESS_ERROR;
}
const void* PluginExtension(const clap_plugin_t*, const char* id) {
    if (!id)
        return nullptr;
    // The view makes the comparisons below go by characters; comparing the raw pointers would miss
    // equal ids stored elsewhere.
    const std::string_view name(id);
    if (name == CLAP_EXT_AUDIO_PORTS)
        return &kAudioPorts;
    if (name == CLAP_EXT_PARAMS)
        return &kParams;
    if (name == CLAP_EXT_STATE)
        return &kState;
    if (name == CLAP_EXT_TIMER_SUPPORT)
        return &kTimerSupport;
    if (name == CLAP_EXT_GUI)
        return &kGui;
    return nullptr;
}
void PluginOnMainThread(const clap_plugin_t* plugin) {
    Of(plugin).OnMainThread();
}

// The factory.
std::uint32_t FactoryCount(const clap_plugin_factory_t*) {
    return 1;
}
const clap_plugin_descriptor_t* FactoryDescriptor(const clap_plugin_factory_t*,
                                                  std::uint32_t index) {
    // The index must stay below FactoryCount, so zero is the one valid value.
    return index == 0 ? &kDescriptor : nullptr;
}
const clap_plugin_t* FactoryCreate(const clap_plugin_factory_t*, const clap_host_t* host,
                                   const char* id) {
    // The null tests come first because the later ones read through both pointers.
    if (!host || !id || std::strcmp(id, product::kClapId) != 0 ||
        !clap_version_is_compatible(host->clap_version))
        return nullptr;
    // Copied under the lock and used after it, so the mutex is not held while the plug-in is
    // constructed.
    std::string folder;
    {
        const std::lock_guard lock(Entry().mutex);
        if (Entry().initialised == 0)
            return nullptr;
        folder = Entry().folder;
    }
    // If construction throws, the host gets null instead of an exception.
    return Guarded<const clap_plugin_t*>(nullptr, [&] {
        auto* plugin = new ClapPlugin(host, &kDescriptor, folder);
        // The callbacks live in this file, so the table is completed here, before the host sees
        // the pointer.
        clap_plugin_t& table = const_cast<clap_plugin_t&>(*plugin->Clap());
        table.init = PluginInit;
        table.destroy = PluginDestroy;
        table.activate = PluginActivate;
        table.deactivate = PluginDeactivate;
        table.start_processing = PluginStartProcessing;
        table.stop_processing = PluginStopProcessing;
        table.reset = PluginReset;
        table.process = PluginProcess;
        table.get_extension = PluginExtension;
        table.on_main_thread = PluginOnMainThread;
        return plugin->Clap();
    });
}
const clap_plugin_factory_t kFactory = {FactoryCount, FactoryDescriptor, FactoryCreate};

// The folder of the library's path as the host gives it (UTF-8, either separator on Windows).
std::string FolderOf(const std::string& path) {
    // "/usr/lib/clap/a.clap" gives "/usr/lib/clap"; a bare "a.clap" has no separator and gives
    // ".", the current folder.
    const auto slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool EntryInit(const char* pluginPath) {
    if (!pluginPath)
        return false;
    const std::lock_guard lock(Entry().mutex);
    // Just the first init stores the folder; a later one raises the count and its path is ignored.
    if (Entry().initialised++ == 0)
        Entry().folder = FolderOf(pluginPath);
    return true;
}

void EntryDeinit() {
    const std::lock_guard lock(Entry().mutex);
    // After two inits, the first deinit leaves 1 and keeps the folder, the second reaches 0 and
    // clears it. A surplus deinit stops at the first test, so the count never goes negative.
    // Existing plug-ins hold their own copy of the folder.
    if (Entry().initialised > 0 && --Entry().initialised == 0)
        Entry().folder.clear();
}

const void* EntryFactory(const char* id) {
    return id && std::string_view(id) == CLAP_PLUGIN_FACTORY_ID ? &kFactory : nullptr;
}

} // namespace

} // namespace varnel::clap

// The host looks this symbol up by name, so it needs C linkage and export; without extern, a const
// at this level would stay internal to the file.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT,
    varnel::clap::EntryInit,
    varnel::clap::EntryDeinit,
    varnel::clap::EntryFactory,
};
