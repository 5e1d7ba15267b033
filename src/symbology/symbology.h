#pragma once

// The core and the public interface name the symbologies alike.
#include "glyphor/symbology.h"
