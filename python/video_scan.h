#pragma once

#include <pybind11/pybind11.h>

// Adds glyphor.scan and its types to the module.
void addScan(pybind11::module_& m);
