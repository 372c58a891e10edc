#pragma once
// The VST3-compatible interface headers (Debian's dpf-source), included in one place so that their
// old-style C warnings stay out of our builds.

#pragma GCC system_header

#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/events.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/message.h>
#include <travesty/view.h>
