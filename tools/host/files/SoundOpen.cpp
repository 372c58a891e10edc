/*
 * Opens sound files through libsndfile, handing on the path's bytes unconverted and standard input
 * by its descriptor.
 */
#include "SoundOpen.h"

#include <sndfile.h>
#include <unistd.h>

namespace varnel::host {

sf_private_tag* OpenSound(const std::string& path, int mode, SF_INFO* info) {
    return sf_open(path.c_str(), mode, info);
}

sf_private_tag* OpenSoundStandardInput(int mode, SF_INFO* info) {
    return sf_open_fd(STDIN_FILENO, mode, info, SF_FALSE);
}

} // namespace varnel::host
