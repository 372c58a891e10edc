// The bundle as hosts and the LV2 tools read it: described from the module, valid, and with an
// adapter that shows nothing but its entry.
#include "BundleReference.h"
#include "ElfSymbols.h"
#include "Lv2Host.h"
#include "ParameterNames.h"
#include "PortLayout.h"
#include "ProductInfo.h"

#include <gtest/gtest.h>

#include <lv2/core/lv2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace varnel::lv2::test {

namespace {

// The status is what pclose returns, not the plain exit code: 0 for success, but 256 for a command
// that exits with 1. It stays -1 if the command could not be started.
struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs the command through the shell and collects its standard output and error as one text. Paths
// must be quoted by the caller.
CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> chunk{};
    // Read to the end before closing, so that the command can write all its output. The chunk is
    // not terminated, hence the append with a length.
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        result.output.append(chunk.data(), n);
    result.status = pclose(pipe);
    return result;
}

// The node for the property's URI belongs to this function and is freed here; the port still
// belongs to the plug-in.
bool HasProperty(const World& world, const LilvPort* port, const char* uri) {
    LilvNode* node = lilv_new_uri(world.Raw(), uri);
    const bool has = lilv_port_has_property(world.Plugin(), port, node);
    lilv_node_free(node);
    return has;
}

// What the module says of each parameter through its own interface.
struct ModuleParameter {
    // The numbers are plain parameter values, as the ports carry them, and texts[k] belongs to
    // minimum + k. The list stays empty for a wide range.
    std::string name;
    std::int32_t minimum, maximum, value;
    std::vector<std::string> texts; // for the values of small ranges
};

// Reads the parameters from a fresh instance of the module, independently of the bundle's
// description, so that the two can be compared.
std::vector<ModuleParameter> ParametersOfTheModule() {
    // The order of these three matters at the end: the instance is destroyed first, then its host,
    // and the module's code is let go last.
    const auto module = BundleModule();
    host::TestHost host;
    host::PluginInstance plug(module->Entry(), host, 1);
    std::vector<ModuleParameter> parameters;
    for (std::int32_t i = 0; i < plug.Info().NumParams; ++i) {
        // The limits come from converting the two ends of the normalized range. The current value
        // of the untouched instance serves as the default.
        ModuleParameter p{host::PlainName(plug.Name(i)),
                          plug.Parameter(i, 0, VARNEL_PF_NORMALIZED),
                          plug.Parameter(i, VARNEL_NORMALIZED_MAX, VARNEL_PF_NORMALIZED),
                          plug.ReadParameter(i),
                          {}};
        // A range is spelled out only if it spans fewer than 8, so 0 to 7 gives eight texts and 0
        // to 8 gives none.
        for (std::int32_t v = p.minimum; p.maximum - p.minimum < 8 && v <= p.maximum; ++v) {
            // Cleared for every value, so that the last hint can only come from this one. A value
            // without a hint adds an empty text, which keeps the positions in step with the
            // values.
            host.ClearRecords();
            plug.Parameter(i, v, VARNEL_PF_SHOW_TEXT);
            const auto hints = host.Hints();
            p.texts.push_back(hints.empty() ? "" : hints.back().text);
        }
        parameters.push_back(p);
    }
    return parameters;
}

TEST(Lv2Bundle, PortsAreTheModulesParameters) {
    World world;
    const auto parameters = ParametersOfTheModule();
    // The ports before the parameters, one for each parameter, and one for the bypass. The loop
    // below fetches ports by index, so a wrong count ends the test here.
    ASSERT_EQ(lilv_plugin_get_num_ports(world.Plugin()),
              kFirstParameterPort + parameters.size() + 1);

    // Kept by hand, by the module's own parameter names. A new switch or list parameter has to be
    // added here, or the property checks below fail for it.
    const std::set<std::string> toggled = {"Filter On/Off"};
    const std::set<std::string> enumerated = {"Filter type", "Filter Position", "Relation"};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const ModuleParameter& p = parameters[i];
        SCOPED_TRACE(p.name);
        const LilvPort* port = lilv_plugin_get_port_by_index(
            world.Plugin(), kFirstParameterPort + static_cast<std::uint32_t>(i));
        LilvNode* name = lilv_port_get_name(world.Plugin(), port);
        EXPECT_EQ(lilv_node_as_string(name), p.name);
        lilv_node_free(name);
        LilvNode *deflt = nullptr, *min = nullptr, *max = nullptr;
        // The three nodes are handed over to the caller and must be freed, unlike the nodes of the
        // scale points further down, which belong to their collection.
        lilv_port_get_range(world.Plugin(), port, &deflt, &min, &max);
        EXPECT_EQ(lilv_node_as_float(deflt), static_cast<float>(p.value));
        EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(p.minimum));
        EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(p.maximum));
        lilv_node_free(deflt);
        lilv_node_free(min);
        lilv_node_free(max);
        EXPECT_TRUE(HasProperty(world, port, LV2_CORE__integer));
        EXPECT_EQ(HasProperty(world, port, LV2_CORE__toggled), toggled.count(p.name) == 1);
        EXPECT_EQ(HasProperty(world, port, LV2_CORE__enumeration), enumerated.count(p.name) == 1);

        LilvScalePoints* points = lilv_port_get_scale_points(world.Plugin(), port);
        // Keyed by value, so two labels for the same value fall together and show up as a wrong
        // count. The texts are copied because the collection is freed before they are compared.
        std::map<int, std::string> labels;
        LILV_FOREACH(scale_points, k, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, k);
            labels[static_cast<int>(lilv_node_as_float(lilv_scale_point_get_value(point)))] =
                lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        if (enumerated.count(p.name)) {
            ASSERT_EQ(labels.size(), p.texts.size());
            // With a minimum of 0 and three texts this checks the labels for 0, 1 and 2. A value
            // without a label reads as an empty text and fails against the module's.
            for (std::size_t v = 0; v < p.texts.size(); ++v)
                EXPECT_EQ(labels[p.minimum + static_cast<int>(v)], p.texts[v]);
        } else {
            EXPECT_TRUE(labels.empty());
        }
    }

    // The bypass port comes after the last parameter. It must also be found by its designation,
    // which is how a host recognises it whatever its symbol; the null argument accepts a port of
    // any class.
    const LilvPort* bypass = lilv_plugin_get_port_by_index(
        world.Plugin(), EnabledPort(static_cast<std::int32_t>(parameters.size())));
    LilvNode* enabled = lilv_new_uri(world.Raw(), LV2_CORE__enabled);
    EXPECT_EQ(lilv_plugin_get_port_by_designation(world.Plugin(), nullptr, enabled), bypass);
    lilv_node_free(enabled);
    EXPECT_TRUE(HasProperty(world, bypass, LV2_CORE__toggled));
}

TEST(Lv2Bundle, EachBinaryExportsOnlyItsDescriptor) {
    // The whole list is compared, so an extra exported symbol fails just as a missing one does.
    EXPECT_EQ(host::ReadDynamicSurface(QUILLON_LV2_BUNDLE "/quillon_lv2.so").exports,
              std::vector<std::string>{"lv2_descriptor"});
    EXPECT_EQ(host::ReadDynamicSurface(QUILLON_LV2_BUNDLE "/quillon_lv2_ui.so").exports,
              std::vector<std::string>{"lv2ui_descriptor"});
}

// A host that only processes loads the plug-in's binary alone: nothing of the window system or
// the sound-file library comes with it, directly or through what it needs. The user interface's
// binary brings the runtime.
TEST(Lv2Bundle, ThePluginBinaryNeedsNeitherTheWindowSystemNorSoundFiles) {
    const std::string plugin = QUILLON_LV2_BUNDLE "/quillon_lv2.so";
    constexpr std::array<const char*, 5> kForeign = {"libX11", "libxcb", "libsndfile", "libpng",
                                                     "libvarnel_platform"};
    for (const std::string& library : host::ReadDynamicSurface(plugin).needed) {
        // Searching backwards from position 0 can only match at the start, so the result is 0
        // exactly when the name begins with the prefix, as libX11.so.6 does with libX11.
        for (const char* foreign : kForeign)
            EXPECT_NE(library.rfind(foreign, 0), 0u) << plugin << " needs " << library;
    }
    // The list above holds only direct needs. ldd also follows the libraries those need in turn.
    const CommandResult loaded = RunCommand("ldd '" + plugin + "'");
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    for (const char* foreign : kForeign)
        EXPECT_EQ(loaded.output.find(foreign), std::string::npos) << foreign << " in\n"
                                                                  << loaded.output;

    const auto ui = host::ReadDynamicSurface(QUILLON_LV2_BUNDLE "/quillon_lv2_ui.so").needed;
    EXPECT_NE(std::find(ui.begin(), ui.end(), "libvarnel_platform.so"), ui.end());
}

// What hosts show of the product (its description, licence, maintainer and version) is what
// every adapter says.
TEST(Lv2Bundle, DescribesTheProductFromItsOnePlace) {
    World world;
    // Gives the text only if the plug-in has exactly one value for the predicate. None or several
    // give an empty text, so a doubled entry in the description fails too.
    const auto value = [&](const char* predicate) {
        LilvNode* uri = lilv_new_uri(world.Raw(), predicate);
        LilvNodes* nodes = lilv_plugin_get_value(world.Plugin(), uri);
        lilv_node_free(uri);
        std::string text;
        if (nodes && lilv_nodes_size(nodes) == 1)
            text = lilv_node_as_string(lilv_nodes_get_first(nodes));
        lilv_nodes_free(nodes);
        return text;
    };
    namespace product = host::product;
    EXPECT_EQ(value(LILV_NS_RDFS "comment"), product::kDescription);
    EXPECT_EQ(value(LILV_NS_DOAP "license"), product::kLicenceUri);
    EXPECT_EQ(value(LILV_NS_DOAP "homepage"), product::kWebPage);
    EXPECT_EQ(value(LV2_CORE__minorVersion), std::to_string(product::kVersionMinor));
    EXPECT_EQ(value(LV2_CORE__microVersion), std::to_string(product::kVersionPatch));
    // Takes over the node it is given and frees it after copying the text. A missing entry arrives
    // as null and becomes an empty text.
    const auto author = [](LilvNode* node) {
        const std::string text = node ? lilv_node_as_string(node) : "";
        lilv_node_free(node);
        return text;
    };
    EXPECT_EQ(author(lilv_plugin_get_author_name(world.Plugin())), product::kMaintainerName);
    EXPECT_EQ(author(lilv_plugin_get_author_email(world.Plugin())), product::kMaintainerMail);
}

TEST(Lv2Bundle, ValidatesWithoutErrors) {
    std::string files;
    // Only the top directory of the bundle is searched, and its Turtle files go to the validator
    // together in one call, so that statements in one file can refer to another.
    for (const auto& entry : std::filesystem::directory_iterator(QUILLON_LV2_BUNDLE)) {
        if (entry.path().extension() == ".ttl")
            files += " '" + entry.path().string() + "'";
    }
    const CommandResult result = RunCommand("lv2_validate" + files);
    // Both the status and the printed count must agree. If the tool is not installed the shell
    // exits with 127, which arrives here as 32512.
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Found 0 errors"), std::string::npos) << result.output;
}

TEST(Lv2Bundle, Lv2infoListsPortsScalePointsPresetsAndTheUi) {
    // LV2_PATH names directories that contain bundles, hence the parent of the bundle. Set in
    // front of the command, it holds for this one call and keeps installed plug-ins out of the
    // search.
    const CommandResult result =
        RunCommand("LV2_PATH='" + std::filesystem::path(QUILLON_LV2_BUNDLE).parent_path().string() +
                   "' lv2info " + kPluginUri);
    ASSERT_EQ(result.status, 0) << result.output;
    // Plain substrings of what lv2info prints, so the spaces after "Symbol:" must match its layout
    // exactly.
    for (const char* expected :
         {"Varnel Quillon", "Symbol:      filter_type", "Symbol:      enabled", "1.0 = \"post\"",
          "2.0 = \"impact = preserve x 2\"", "Sixteenth gate", "Resonant low pass",
          "http://lv2plug.in/ns/ext/state#interface", "http://lv2plug.in/ns/lv2core#hardRTCapable",
          "urn:varnel:quillon#ui", "Class:  http://lv2plug.in/ns/extensions/ui#X11UI",
          "quillon.lv2/quillon_lv2.so"})
        EXPECT_NE(result.output.find(expected), std::string::npos) << expected;
}

} // namespace

} // namespace varnel::lv2::test
