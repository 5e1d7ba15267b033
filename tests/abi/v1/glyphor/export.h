#pragma once

// Marks what the shared library exports; everything else in it is hidden.
#if defined(GLYPHOR_STATIC_DEFINE)
#define GLYPHOR_API
#else
#define GLYPHOR_API __attribute__((visibility("default")))
#endif
