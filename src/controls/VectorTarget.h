#pragma once

#include "graphics/DIB.h"
#include "graphics/VectorContext.h"

namespace varnel {

// The bitmap's vector context, following the bitmap's current origin and clip: the composing
// window moves them for each control without telling the context.
inline TVectorContext& SyncedVectorContext(TDIB& target) {
    TVectorContext& vc = target.VectorContext();
    target.SetClipRect(target.GetClipRect(), VectorSync::Yes);
    target.SyncVectorTransform();
    return vc;
}

} // namespace varnel
