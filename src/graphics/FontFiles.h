#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Where font files are looked for. The folders start as those holding the installed fonts,
// in sorted order, each ending in '/'; more can be added.
const std::vector<std::string>& FontFolders();
void AddFontFolder(std::string folder);

// The table of installed fonts: a font name (a family such as "DejaVu Sans", a family and
// style such as "Liberation Sans Bold", or one of the common Windows names such as "Arial"
// or "Segoe UI", which map to metric-compatible or similar fonts) to its file. Names compare
// case-insensitively; an unknown name gives an empty string.
std::string InstalledFontFile(std::string_view name);

// A sans-serif font file to use when a font's own file cannot be loaded; empty if there is
// none at all.
std::string FallbackFontFile();

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

} // namespace varnel
