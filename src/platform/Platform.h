#pragma once

// The window-system runtime: windows, message queues, painting, input, timers, displays.
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/FrameClock.h"
#include "platform/Input.h"
#include "platform/Lifetime.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Paint.h"
#include "platform/Runtime.h"
#include "platform/Timers.h"
#include "platform/Types.h"
#include "platform/Window.h"
