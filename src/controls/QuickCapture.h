#pragma once

namespace varnel {

class TControl;

// The toolkit's record of which control took the mouse for a drag: one per process, as there is
// one mouse.
TControl* QuickCaptureOwner();
// Makes the control the framework's capture control unless it already is, and records it.
void CaptureMouseFor(TControl& control);
// Releases the mouse only when the control is the recorded owner.
void ReleaseMouseFor(TControl& control);
// Drops the record of a control that goes away.
void ForgetCaptureOwner(const TControl& control);

} // namespace varnel
