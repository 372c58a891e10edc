#pragma once

// libsndfile's way in to a file, one implementation per system: SoundOpen.cpp for POSIX,
// SoundOpenWin32.cpp for Windows, where a UTF-8 path has to be opened through its wide form.

#include <string>

struct sf_private_tag;
struct SF_INFO;

namespace varnel::host {

// sf_open of a UTF-8 path, and of standard input (left open by sf_close).
sf_private_tag* OpenSound(const std::string& path, int mode, SF_INFO* info);
sf_private_tag* OpenSoundStandardInput(int mode, SF_INFO* info);

} // namespace varnel::host
