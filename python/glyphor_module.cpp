// The Python module: a thin front on the public API, nothing else of the core.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "video_scan.h"

namespace py = pybind11;

namespace {

constexpr const char* kLevelNames[] = {"L", "M", "Q", "H"};

const char* kindName(glyphor::ErrorKind kind) {
    switch (kind) {
        case glyphor::ErrorKind::Usage:
            return "usage";
        case glyphor::ErrorKind::Encode:
            return "encode";
        case glyphor::ErrorKind::Picture:
            return "picture";
        case glyphor::ErrorKind::Locate:
            return "locate";
        case glyphor::ErrorKind::Decode:
            return "decode";
        case glyphor::ErrorKind::Write:
            break;
    }
    return "write";
}

[[noreturn]] void usage(const std::string& message) {
    throw glyphor::Error(glyphor::ErrorKind::Usage, message);
}

glyphor::Level parseLevel(const std::string& name) {
    for (int i = 0; i < 4; ++i) {
        if (name == kLevelNames[i]) {
            return static_cast<glyphor::Level>(i);
        }
    }
    usage("level must be \"L\", \"M\", \"Q\" or \"H\", not \"" + name + "\"");
}

glyphor::Charset parseCharset(const std::string& name) {
    if (name == "utf8" || name == "utf-8") {
        return glyphor::Charset::Utf8;
    }
    if (name == "ansi" || name == "gbk" || name == "cp936") {
        return glyphor::Charset::Ansi;
    }
    usage("charset must be \"utf8\" or \"ansi\", not \"" + name + "\"");
}

// "#RRGGBB", 0xRRGGBB or (r, g, b).
std::uint32_t parseColour(const py::handle& colour) {
    if (py::isinstance<py::str>(colour)) {
        const std::string text = colour.cast<std::string>();
        if (text.size() == 7 && text[0] == '#' &&
            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            return static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
        }
        usage("a colour must be \"#RRGGBB\", not \"" + text + "\"");
    }
    if (py::isinstance<py::int_>(colour) && !py::isinstance<py::bool_>(colour)) {
        const long long value = colour.cast<long long>();
        if (value < 0 || value > 0xFFFFFF) {
            usage("a colour number must be 0x000000 to 0xFFFFFF");
        }
        return static_cast<std::uint32_t>(value);
    }
    if (py::isinstance<py::sequence>(colour) && py::len(colour) == 3) {
        std::uint32_t rgb = 0;
        for (const py::handle part : colour) {
            const long long c = py::isinstance<py::int_>(part) ? part.cast<long long>() : -1;
            if (c < 0 || c > 255) {
                usage("a colour's red, green and blue must be 0 to 255");
            }
            rgb = (rgb << 8) | static_cast<std::uint32_t>(c);
        }
        return rgb;
    }
    usage("a colour must be \"#RRGGBB\", 0xRRGGBB or (red, green, blue)");
}

py::array_t<std::uint8_t> moduleArray(const std::vector<std::uint8_t>& modules, int side) {
    py::array_t<std::uint8_t> array({side, side});
    if (!modules.empty()) {
        std::memcpy(array.mutable_data(), modules.data(), modules.size());
    }
    return array;
}

glyphor::Symbol makeSymbol(const py::object& text, const std::string& level,
                           std::optional<int> version, std::optional<int> mask,
                           const std::string& charset) {
    glyphor::MakeOptions o;
    if (py::isinstance<py::str>(text)) {
        // A lone surrogate has no UTF-8 form: say so as every other bad text does.
        PyObject* utf8 = PyUnicode_AsUTF8String(text.ptr());
        if (utf8 == nullptr) {
            PyErr_Clear();
            usage("text must be valid Unicode: it holds a lone surrogate");
        }
        o.text = py::reinterpret_steal<py::bytes>(utf8).cast<std::string>();
    } else if (py::isinstance<py::bytes>(text) || py::isinstance<py::bytearray>(text)) {
        o.text = py::bytes(text).cast<std::string>();
    } else {
        usage("text must be str or bytes");
    }
    o.level = parseLevel(level);
    o.version = version.value_or(0);
    if (version && (*version < 1 || *version > 40)) {
        usage("version must be 1 to 40, or None for the smallest that holds the text");
    }
    o.mask = mask.value_or(-1);
    if (mask && (*mask < 0 || *mask > 7)) {
        usage("mask must be 0 to 7, or None for the best");
    }
    o.charset = parseCharset(charset);
    if (glyphor::losesCharacters(o.text, o.charset) &&
        PyErr_WarnEx(PyExc_UserWarning,
                     "characters without a code page 936 form were replaced by '?'", 1) < 0) {
        throw py::error_already_set();  // warnings turned into errors
    }
    py::gil_scoped_release unlocked;
    return glyphor::makeSymbol(o);
}

void save(const glyphor::Symbol& symbol, const py::object& path, int moduleSize,
          const py::object& fg, const py::object& bg, bool monochrome, int quietZone) {
    const std::string file = py::str(py::module_::import("os").attr("fspath")(path));
    glyphor::FileType type = glyphor::fileTypeForPath(file);
    if (monochrome) {
        if (type != glyphor::FileType::Bmp) {
            usage("monochrome is for .bmp files");
        }
        type = glyphor::FileType::MonoBmp;
    }
    glyphor::DrawOptions draw;
    draw.moduleSize = moduleSize;
    draw.foreground = parseColour(fg);
    draw.background = parseColour(bg);
    draw.quietZone = quietZone;
    py::gil_scoped_release unlocked;
    glyphor::writeFile(file, symbol, type, draw);
}

std::vector<glyphor::ReadResult> readPixels(py::object image, const glyphor::ReadOptions& o) {
    py::module_ numpy = py::module_::import("numpy");
    // A PIL image in a mode other than grey, RGB or RGBA (palette, 1-bit, CMYK, 16-bit) is
    // read as RGB; PIL images turn into arrays through the array interface.
    if (py::hasattr(image, "mode") && py::hasattr(image, "convert")) {
        const std::string mode = py::str(image.attr("mode"));
        if (mode != "L" && mode != "RGB" && mode != "RGBA") {
            image = image.attr("convert")("RGB");
        }
    }
    if (!py::isinstance<py::array>(image) && !py::hasattr(image, "__array_interface__") &&
        !py::hasattr(image, "__array__") && !py::isinstance<py::sequence>(image)) {
        usage("read takes a path, a NumPy array or a PIL image, not " +
              std::string(py::str(py::type::of(image).attr("__name__"))));
    }
    py::array array = numpy.attr("ascontiguousarray")(image);
    if (!py::isinstance<py::array_t<std::uint8_t>>(array) || array.dtype().kind() != 'u' ||
        array.itemsize() != 1) {
        usage("pixels must be an array of uint8, not " + std::string(py::str(array.attr("dtype"))));
    }
    if (array.ndim() != 2 && array.ndim() != 3) {
        usage("pixels must be height x width (grey) or height x width x 3 or 4 (RGB, RGBA)");
    }
    const int channels = array.ndim() == 2 ? 1 : static_cast<int>(array.shape(2));
    if (channels != 1 && channels != 3 && channels != 4) {
        usage("pixels must have 1, 3 or 4 channels, not " + std::to_string(channels));
    }
    if (array.shape(0) > 1 << 20 || array.shape(1) > 1 << 20) {
        usage("the picture is too large");
    }
    const int height = static_cast<int>(array.shape(0));
    const int width = static_cast<int>(array.shape(1));
    const auto* pixels = static_cast<const std::uint8_t*>(array.data());
    py::gil_scoped_release unlocked;
    return glyphor::readSymbols(pixels, width, height, channels, o);
}

std::vector<glyphor::ReadResult> readImage(const py::object& image, bool fast, bool all) {
    glyphor::ReadOptions o;
    o.fast = fast;
    o.all = all;
    py::object os = py::module_::import("os");
    if (py::isinstance<py::str>(image) || py::isinstance(image, os.attr("PathLike"))) {
        const std::string path = py::str(os.attr("fspath")(image));
        py::gil_scoped_release unlocked;
        return glyphor::readSymbols(path, o);
    }
    if (py::isinstance<py::bytes>(image)) {
        usage("read takes a path, a NumPy array or a PIL image; decode bytes with PIL first");
    }
    return readPixels(image, o);
}

}  // namespace

PYBIND11_MODULE(glyphor, m) {
    m.doc() = "Makes and reads QR Code symbols.";
    m.attr("__version__") = GLYPHOR_VERSION_STRING;

    static py::exception<glyphor::Error> error(m, "Error");
    error.doc() =
        "A failure of glyphor; .kind says which step failed: \"usage\", \"encode\", "
        "\"picture\", \"locate\", \"decode\" or \"write\".";
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) {
                std::rethrow_exception(p);
            }
        } catch (const glyphor::Error& e) {
            py::object instance = py::handle(error.ptr())(e.what());
            instance.attr("kind") = kindName(e.kind());
            PyErr_SetObject(error.ptr(), instance.ptr());
        }
    });

    py::class_<glyphor::Symbol>(m, "Symbol", "A made symbol.")
        .def_readonly("version", &glyphor::Symbol::version)
        .def_readonly("mask", &glyphor::Symbol::mask)
        .def_readonly("side", &glyphor::Symbol::side)
        .def_property_readonly(
            "level",
            [](const glyphor::Symbol& s) { return kLevelNames[static_cast<int>(s.level)]; })
        .def_property_readonly(
            "modules", [](const glyphor::Symbol& s) { return moduleArray(s.modules, s.side); },
            "side x side array of 0 (light) and 1 (dark), rows first, without the quiet zone.")
        .def("save", &save, py::arg("path"), py::arg("module_size") = 4, py::arg("fg") = "#000000",
             py::arg("bg") = "#FFFFFF", py::arg("monochrome") = false, py::arg("quiet_zone") = 4,
             "Writes the symbol as .bmp, .png, .svg or .txt (terminal text), told by the "
             "extension; fg and bg are \"#RRGGBB\", 0xRRGGBB or (r, g, b); quiet_zone is the "
             "light border in modules.")
        .def("__repr__", [](const glyphor::Symbol& s) {
            return "<glyphor.Symbol version " + std::to_string(s.version) + ", level " +
                   kLevelNames[static_cast<int>(s.level)] + ", mask " + std::to_string(s.mask) +
                   ">";
        });

    py::class_<glyphor::ReadResult>(m, "Result", "A symbol read from a picture.")
        .def_property_readonly("text", [](const glyphor::ReadResult& r) { return py::str(r.text); })
        .def_property_readonly("data",
                               [](const glyphor::ReadResult& r) { return py::bytes(r.data); })
        .def_readonly("version", &glyphor::ReadResult::version)
        .def_readonly("mask", &glyphor::ReadResult::mask)
        .def_readonly("side", &glyphor::ReadResult::side)
        .def_readonly("eci", &glyphor::ReadResult::eci)
        .def_property_readonly(
            "level",
            [](const glyphor::ReadResult& r) { return kLevelNames[static_cast<int>(r.level)]; })
        .def_property_readonly(
            "modules", [](const glyphor::ReadResult& r) { return moduleArray(r.modules, r.side); })
        .def_property_readonly(
            "corners",
            [](const glyphor::ReadResult& r) {
                py::list corners;
                for (const glyphor::Corner& c : r.corners) {
                    corners.append(py::make_tuple(c.x, c.y));
                }
                return corners;
            },
            "(x, y) of the top-left, top-right, bottom-right and bottom-left corners.")
        .def("__repr__", [](const glyphor::ReadResult& r) {
            return "<glyphor.Result " + std::string(py::repr(py::str(r.text))) + ", version " +
                   std::to_string(r.version) + ">";
        });

    m.def("make", &makeSymbol, py::arg("text"), py::arg("level") = "M",
          py::arg("version") = py::none(), py::arg("mask") = py::none(),
          py::arg("charset") = "utf8",
          "Makes a symbol of text (str, or bytes stored as they are) at level \"L\" to \"H\"; "
          "version 1 to 40 (grown when the text does not fit) or None for the smallest, mask 0 "
          "to 7 or None for the best; charset \"utf8\" or \"ansi\" (code page 936).");
    m.def("read", &readImage, py::arg("image"), py::kw_only(), py::arg("fast") = false,
          py::arg("all") = false,
          "Reads the symbols in a picture: a path (BMP, PNG, JPEG), a NumPy uint8 array "
          "(grey, RGB or RGBA) or a PIL image. Returns a list of Result; raises glyphor.Error "
          "when none can be read.");
    addScan(m);
}
