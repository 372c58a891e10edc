/*
 * Opens sound files through libsndfile by wide path, or from standard input.
 */
#include "SoundOpen.h"
#include "WindowsText.h"

#include "WindowsApi.h"
// After windows.h, which the Windows-only sf_wchar_open needs.
#include <sndfile.h>

#include <fcntl.h>
#include <io.h>

namespace varnel::host {

sf_private_tag* OpenSound(const std::string& path, int mode, SF_INFO* info) {
    return sf_wchar_open(WideFromUtf8(path).c_str(), mode, info);
}

sf_private_tag* OpenSoundStandardInput(int mode, SF_INFO* info) {
    // Text mode would turn CR LF into LF and damage binary audio.
    _setmode(_fileno(stdin), _O_BINARY);
    return sf_open_fd(_fileno(stdin), mode, info, SF_FALSE);
}

} // namespace varnel::host
