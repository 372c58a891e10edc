#pragma once

// The runtime is one shared library for the whole process; only its API is visible.
#define VARNEL_PLATFORM_API __attribute__((visibility("default")))
