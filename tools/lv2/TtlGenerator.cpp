// Writes the bundle's manifest.ttl, quillon.ttl and presets.ttl from the built module: every
// name, range, default, label and preset comes from the module through its own interface.
//
// quillon_lv2_ttl MODULE BUNDLE_DIR PLUGIN_FILE_NAME UI_FILE_NAME
#include "HostStream.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "ParameterSettings.h"
#include "PluginInstance.h"
#include "PortLayout.h"
#include "ProductInfo.h"
#include "Reporter.h"
#include "TestHost.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace varnel::lv2 {

namespace {

namespace product = host::product;

// One parameter port, ready to be written. WritePluginTtl and WritePresetsTtl both take the symbol
// from here, because a preset finds its ports by symbol and the two files have to agree.
struct PortDescription {
    host::ParameterInfo parameter;
    std::string symbol;
    std::string comment;
};

// What the raw value means where the module's texts cannot say it.
const std::map<std::string, std::string> kMappings = {
    {"Filter Cutoff", "A knob position, mapped exponentially to a cutoff frequency from 50 Hz "
                      "(at 0) to three quarters of the sample rate (at the maximum)."},
    {"Impact", "A knob position, mapped exponentially to the impact phase's length: "
               "44101^(v/44100) - 1 samples at 44.1 kHz, scaled with the sample rate. While "
               "Relation is not none, storing Relation or Preserve derives Impact from "
               "Preserve; a value written to this port then stands until Relation or Preserve "
               "changes again, and the port does not show the derived value."},
    {"Preserve", "A knob position, mapped exponentially to the preserve phase's length: "
                 "44101^(v/44100) - 1 samples at 44.1 kHz, scaled with the sample rate."},
};

// The settings go onto a fresh instance, so a recipe names only what differs from the module's
// defaults.
struct PresetRecipe {
    const char* label;
    std::vector<std::string> settings; // NAME=VALUE, raw
};

// A label also makes the preset's URI through PortSymbol, so labels have to differ in their
// letters or digits, not just in case or punctuation. Renaming one changes the URI under which
// hosts know the preset.
const std::vector<PresetRecipe> kPresets = {
    {"Resonant low pass",
     {"Dry/Wet=128", "Filter On/Off=1", "Filter type=0", "Filter Cutoff=26000",
      "Filter Resonance=56000"}},
    {"Telephone band",
     {"Dry/Wet=128", "Gain=150", "Filter On/Off=1", "Filter type=2", "Filter Cutoff=33000",
      "Filter Resonance=40000"}},
    {"Eight-step crush", {"Dry/Wet=128", "Steps=26214"}},
    // Impact and Preserve of about 5512 samples: sixteenth notes at 120 beats per minute.
    {"Sixteenth gate", {"Dry/Wet=128", "Relation=1", "Preserve=35526", "Amount=0"}},
    {"Ringing stutter",
     {"Dry/Wet=128", "Relation=2", "Preserve=30500", "Amount=6000", "Filter On/Off=1",
      "Filter type=4", "Filter Position=1", "Filter Cutoff=30000", "Filter Resonance=60000"}},
};

// Makes a Turtle string literal. Quotes and backslashes get a backslash in front, so a "b" becomes
// "a \"b\"". The text has to be a single line, as this form of literal cannot span lines.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Turtle reads a number with a point as a decimal, so 26000 is written as 26000.0. Building it
// from the integer's own digits avoids rounding and exponents.
std::string Float(std::int32_t value) {
    return std::to_string(value) + ".0";
}

// Standard Base64 with padding, for the state in presets.ttl. Each three bytes become four digits,
// so 52 bytes make 18 groups, or 72 characters, the last group holding one byte and ending in
// "==".
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Bytes past the end count as zero, which keeps the real ones at the top of the 24 bits
        // where the digits are taken from.
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? bytes[i + k] : 0u);
        // n bytes fill n + 1 digits and the rest is padding. A last group of the single byte 77
        // gives 77 << 16, whose top six-bit pieces are 19 and 16, so "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out.push_back(k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

// Builds one description for each catalog entry, in catalog order. WritePluginTtl turns the
// position in this vector into the port index, while the adapter uses the port index as parameter
// index, so the catalog's order has to be the index order.
std::vector<PortDescription> DescribePorts(const host::ModuleLoader& module) {
    host::TestHost host;
    host::PluginInstance plug(module.Entry(), host, 1);
    const host::ParameterCatalog catalog(plug, host);
    std::vector<PortDescription> ports;
    for (const host::ParameterInfo& p : catalog.All()) {
        PortDescription port;
        port.parameter = p;
        port.symbol = PortSymbol(p.name);
        // LV2 wants each symbol to be unique within a plug-in. A second parameter whose name also
        // gives "gain", at index 7, becomes "gain_7", and the loop goes on comparing with the
        // longer symbol.
        for (const PortDescription& other : ports) {
            if (other.symbol == port.symbol)
                port.symbol += "_" + std::to_string(p.index);
        }

        std::ostringstream comment;
        comment << "Raw value " << p.min << ".." << p.max
                << ", exactly as the module's own parameter protocol takes it.";
        // Only the two ends are quoted here, because a continuous control has too many values to
        // list. Named values reach the host as scale points in WritePluginTtl instead.
        if (p.Kind() == host::ParameterKind::Continuous) {
            // Stored on a scratch instance: some texts come from the engine's values.
            host::TestHost scratchHost;
            // A new instance for each parameter keeps the extremes stored for one from colouring
            // the texts of the next, and leaves the instance behind the catalog untouched.
            host::PluginInstance scratch(module.Entry(), scratchHost, 1);
            const std::string low =
                host::ShownText(scratch, scratchHost, p.index, p.min, VARNEL_PF_STORE);
            const std::string high =
                host::ShownText(scratch, scratchHost, p.index, p.max, VARNEL_PF_STORE);
            // The sentence needs both ends; if either text is empty it is left out.
            if (!low.empty() && !high.empty())
                comment << " The module shows " << p.min << " as \"" << low << "\" and " << p.max
                        << " as \"" << high << "\".";
        }
        // The key has to match the module's name exactly. A name without an entry just gets no
        // addition, so a renamed parameter needs its key renamed too.
        if (const auto mapping = kMappings.find(p.name); mapping != kMappings.end())
            comment << ' ' << mapping->second;
        port.comment = comment.str();
        ports.push_back(std::move(port));
    }
    return ports;
}

// Each Turtle file is parsed on its own, so all three start with the same full set, even where a
// file uses only some of the prefixes.
void WritePrefixes(std::ostream& out) {
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
           "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
}

// Writes one entry of the lv2:port list and ends it with a comma, so another port has to follow.
// Index 0 as left input gives the symbol "in_l" and the name "Left in". The group URIs must match
// the two groups that WritePluginTtl declares.
void WriteAudioPort(std::ostream& out, std::uint32_t index, bool input, bool left) {
    out << "    [\n        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort")
        << " ;\n        lv2:index " << index << " ;\n        lv2:symbol \""
        << (input ? "in_" : "out_") << (left ? "l" : "r") << "\" ;\n        lv2:name \""
        << (left ? "Left " : "Right ") << (input ? "in" : "out") << "\" ;\n        pg:group <"
        << kPluginUri << (input ? "#in" : "#out") << "> ;\n        lv2:designation "
        << (left ? "pg:left" : "pg:right") << " ;\n    ] ,\n";
}

// The editor, embedded into the host's window; its size is the editor's, scaled to the display
// (or to the host's ui:scaleFactor), so the user does not resize it.
void WriteUi(std::ostream& out) {
    // The features mirror what UiAdapter does with them: without ui:parent its constructor throws,
    // so that one is required. Without urid:map or opts:options FindOption returns null and the
    // scale factor is merely 0, so those are optional.
    out << '<' << kUiUri << ">\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:resize , ui:noUserResize , urid:map , opts:options ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    opts:supportedOption ui:scaleFactor .\n\n";
}

// Writes quillon.ttl: the editor, the state property and the port groups first, then the plug-in
// with its ports in the order of PortLayout.h. The plug-in is one long Turtle statement, so the
// separators at the end of each piece matter.
void WritePluginTtl(std::ostream& out, const VarnelPlugInfo& info,
                    const std::vector<PortDescription>& ports) {
    WritePrefixes(out);
    WriteUi(out);
    // 52 bytes are 13 words of four bytes, one for the format and twelve for parameters. This text
    // is fixed, so it has to be changed by hand if the module's parameter count changes.
    out << '<' << kStateKeyUri << ">\n    a rdf:Property ;\n"
        << "    rdfs:label \"module state\" ;\n"
        << "    rdfs:comment \"The module's own 52-byte state: a format word, then every raw "
           "parameter value in index order, as little-endian 32-bit integers.\" .\n\n";
    out << '<' << kPluginUri << "#in>\n    a pg:InputGroup , pg:StereoGroup ;\n"
        << "    lv2:symbol \"in\" ;\n    rdfs:label \"Input\" .\n\n";
    out << '<' << kPluginUri << "#out>\n    a pg:OutputGroup , pg:StereoGroup ;\n"
        << "    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" ;\n    pg:source <" << kPluginUri
        << "#in> .\n\n";
    // urid:map is optional because the audio path runs without it; Adapter::Save and Restore then
    // return LV2_STATE_ERR_NO_FEATURE.
    out << '<' << kPluginUri << ">\n    a lv2:Plugin , lv2:FilterPlugin , doap:Project ;\n"
        << "    doap:name " << Quoted(info.LongName) << " ;\n"
        << "    lv2:shortName " << Quoted(info.ShortName) << " ;\n"
        << "    rdfs:comment " << Quoted(product::kDescription) << " ;\n"
        << "    doap:license <" << product::kLicenceUri << "> ;\n"
        << "    doap:homepage <" << product::kWebPage << "> ;\n"
        << "    doap:maintainer [\n        foaf:name " << Quoted(product::kMaintainerName)
        << " ;\n        foaf:mbox <" << product::kMaintainerMail << "> ;\n        foaf:homepage <"
        << product::kWebPage << "> ;\n    ] ;\n"
        << "    lv2:minorVersion " << product::kVersionMinor << " ;\n"
        << "    lv2:microVersion " << product::kVersionPatch << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << kUiUri << "> ;\n"
        << "    pg:mainInput <" << kPluginUri << "#in> ;\n"
        << "    pg:mainOutput <" << kPluginUri << "#out> ;\n"
        << "    lv2:port\n";
    // The flags are input, then left; they have to match the meaning Adapter::ConnectPort gives to
    // each of these indices.
    WriteAudioPort(out, kInLeftPort, true, true);
    WriteAudioPort(out, kInRightPort, true, false);
    WriteAudioPort(out, kOutLeftPort, false, true);
    WriteAudioPort(out, kOutRightPort, false, false);
    // Parameter i gets index 4 + i, which follows the four audio ports without a gap, as LV2
    // requires of port indices.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const PortDescription& port = ports[i];
        const host::ParameterInfo& p = port.parameter;
        out << "    [\n        a lv2:ControlPort , lv2:InputPort ;\n"
            << "        lv2:index " << kFirstParameterPort + i << " ;\n"
            << "        lv2:symbol \"" << port.symbol << "\" ;\n"
            << "        lv2:name " << Quoted(p.name) << " ;\n"
            << "        lv2:default " << Float(p.defaultValue) << " ;\n"
            << "        lv2:minimum " << Float(p.min) << " ;\n"
            << "        lv2:maximum " << Float(p.max) << " ;\n"
            << "        lv2:portProperty lv2:integer";
        if (p.Kind() == host::ParameterKind::Toggle)
            out << " , lv2:toggled";
        // Tells the host that only the scale points written below are meaningful values, so it can
        // offer a list instead of a knob.
        if (p.Kind() == host::ParameterKind::Enumeration)
            out << " , lv2:enumeration";
        out << " ;\n";
        // Name k belongs to the raw value min + k, so names have to be consecutive from the
        // minimum: with a minimum of 0, three names stand for 0.0, 1.0 and 2.0.
        for (std::size_t k = 0; k < p.valueNames.size(); ++k) {
            out << "        lv2:scalePoint [ rdfs:label " << Quoted(p.valueNames[k])
                << " ; rdf:value " << Float(p.min + static_cast<std::int32_t>(k)) << " ] ;\n";
        }
        out << "        rdfs:comment " << Quoted(port.comment) << " ;\n    ] ,\n";
    }
    // The bypass port comes last and closes both the list and the plug-in's statement with a full
    // stop. Its index comes from the same EnabledPort that Adapter::ConnectPort uses: twelve
    // parameters put it at 16. Adapter::Run takes values above 0.5 as enabled, and also an
    // unconnected port, which agrees with the default of 1.0.
    out << "    [\n        a lv2:ControlPort , lv2:InputPort ;\n"
        << "        lv2:index " << EnabledPort(static_cast<std::int32_t>(ports.size())) << " ;\n"
        << "        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n"
        << "        lv2:default 1.0 ;\n        lv2:minimum 0.0 ;\n        lv2:maximum 1.0 ;\n"
        << "        lv2:portProperty lv2:integer , lv2:toggled ;\n"
        << "        rdfs:comment \"0 bypasses the effect with a short crossfade; the output "
           "is then the input to the bit.\" ;\n    ] .\n";
}

// The same setting in two forms: raw values for the ports, in catalog order, and the module's own
// saved bytes for the state interface.
struct Preset {
    std::string uri;
    std::string label;
    std::vector<std::int32_t> values;
    std::vector<std::uint8_t> state;
};

// Lets the module itself make every preset: the recipe is applied to a new instance, so nothing
// carries over from the one before, and the result is then saved and read back.
std::vector<Preset> MakePresets(const host::ModuleLoader& module) {
    std::vector<Preset> presets;
    for (const PresetRecipe& recipe : kPresets) {
        host::TestHost host;
        host::PluginInstance plug(module.Entry(), host, 1);
        const host::ParameterCatalog catalog(plug, host);
        std::ostringstream warnings;
        host::Reporter reporter(warnings);
        // Allowed, so that a value outside its range fails below with the preset's name.
        host::ApplySettings(plug, catalog,
                            {recipe.settings, host::ValueScale::Raw, host::RangePolicy::Allow},
                            reporter);
        // Whatever the reporter wrote counts as a failure. As main writes files only after all
        // presets are made, a bad recipe stops the run before any file is touched.
        if (!warnings.str().empty())
            throw host::HostError("preset \"" + std::string(recipe.label) +
                                  "\": " + warnings.str());
        host::MemoryStream stream;
        plug.Save(stream);
        // "Eight-step crush" gets the URI fragment "#preset-eight_step_crush".
        Preset preset{std::string(kPluginUri) + "#preset-" + PortSymbol(recipe.label),
                      recipe.label,
                      {},
                      stream.Bytes()};
        // Read from the instance rather than from the recipe, so the list also covers the
        // parameters that the recipe does not name.
        for (const host::ParameterInfo& p : catalog.All())
            preset.values.push_back(plug.ReadParameter(p.index));
        presets.push_back(std::move(preset));
    }
    return presets;
}

// Pairs values[i] with ports[i]. That holds because MakePresets and DescribePorts both walk the
// catalog of the same module; presets and ports from different modules must not be mixed.
void WritePresetsTtl(std::ostream& out, const std::vector<Preset>& presets,
                     const std::vector<PortDescription>& ports) {
    WritePrefixes(out);
    for (const Preset& preset : presets) {
        out << '<' << preset.uri << ">\n    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "    rdfs:label " << Quoted(preset.label) << " ;\n    lv2:port";
        // The separator goes in front of each entry but the first, so the list ends without a
        // stray comma before the semicolon.
        for (std::size_t i = 0; i < ports.size(); ++i) {
            out << (i == 0 ? " " : " , ") << "[\n        lv2:symbol \"" << ports[i].symbol
                << "\" ;\n        pset:value " << Float(preset.values[i]) << "\n    ]";
        }
        // LV2 treats xsd:base64Binary as the text form of atom:Chunk, the type that
        // Adapter::Restore insists on, and the key is the one it retrieves.
        out << " ;\n    state:state [\n        <" << kStateKeyUri << "> \"" << Base64(preset.state)
            << "\"^^xsd:base64Binary\n    ] .\n\n";
    }
}

// The manifest is what a host reads first, so it holds only enough to list the plug-in, its editor
// and the presets. The seeAlso names have to match the files main writes, and the binaries are
// resolved relative to the bundle.
void WriteManifest(std::ostream& out, const std::string& binary, const std::string& uiBinary,
                   const std::vector<Preset>& presets) {
    WritePrefixes(out);
    out << '<' << kPluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary << "> ;\n"
        << "    rdfs:seeAlso <quillon.ttl> .\n";
    out << "\n<" << kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary << "> ;\n"
        << "    rdfs:seeAlso <quillon.ttl> .\n";
    for (const Preset& preset : presets) {
        out << "\n<" << preset.uri << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
            << "> ;\n    rdfs:label " << Quoted(preset.label)
            << " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
}

// Binary mode keeps line ends the same on every platform.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing before the test flushes the buffer, so this one check catches a failed open, a
    // failed write and a full disk alike.
    file.close();
    if (!file)
        throw host::HostError("cannot write " + path.string());
}

} // namespace

} // namespace varnel::lv2

// Returns 0 on success, 1 when loading, describing or writing fails, and 2 for a wrong argument
// count, so a build step can stop on it.
int main(int argc, char** argv) {
    using namespace varnel;
    if (argc != 5) {
        std::cerr << "usage: quillon_lv2_ttl MODULE BUNDLE_DIR PLUGIN_FILE_NAME UI_FILE_NAME\n";
        return 2;
    }
    try {
        // Declared before the instance that is created through its entry point, and therefore
        // destroyed after it.
        const host::ModuleLoader module(argv[1]);
        const std::filesystem::path bundle(argv[2]);
        // Creates parent directories as well, and an existing bundle directory is no error.
        std::filesystem::create_directories(bundle);

        host::TestHost host;
        const host::PluginInstance plug(module.Entry(), host, 1);
        const auto ports = lv2::DescribePorts(module);
        const auto presets = lv2::MakePresets(module);

        // All three texts are finished in memory before the first file is opened.
        std::ostringstream plugin, presetText, manifest;
        lv2::WritePluginTtl(plugin, plug.Info(), ports);
        lv2::WritePresetsTtl(presetText, presets, ports);
        lv2::WriteManifest(manifest, argv[3], argv[4], presets);
        lv2::WriteFile(bundle / "quillon.ttl", plugin.str());
        lv2::WriteFile(bundle / "presets.ttl", presetText.str());
        // Written last, since it refers to the other two.
        lv2::WriteFile(bundle / "manifest.ttl", manifest.str());
    } catch (const std::exception& error) {
        std::cerr << "quillon_lv2_ttl: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
