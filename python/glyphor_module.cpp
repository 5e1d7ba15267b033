// The Python module: a thin front on the public API, nothing else of the core.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "video_scan.h"

namespace py = pybind11;

namespace {

// Turns Python arguments into the library's option objects, runs making, drawing, saving and
// reading with them, and hands the results back as Python objects. A call enters through the
// Python layer, which passes its arguments by position to a private function bound here; that
// function checks and converts them with the GIL held and releases it around the library's work.
// Refused arguments and library failures travel as glyphor::Error, which a translator in the
// module body turns into the Python exception. The module body binds the classes and private
// functions first and runs the Python layer last, because that text attaches methods to Symbol.
constexpr const char* kLevelNames[] = {"L", "M", "Q", "H"};

// The switch has no default, so a compiler can warn when ErrorKind gains a value that is not
// listed. Write leaves the switch and shares the return at the end, which also gives the function
// a result for a value outside the list. The strings are what Python code compares .kind with, so
// changing one breaks callers.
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

// The one way this front refuses an argument: the error is the library's own type, so Python sees
// the same exception class whether the front or the core objected. [[noreturn]] lets functions
// with a result, such as parseLevel, end in a call to it without a return after it.
[[noreturn]] void usage(const std::string& message) {
    throw glyphor::Error(glyphor::ErrorKind::Usage, message);
}

glyphor::Level parseLevel(const std::string& name) {
    for (int i = 0; i < 4; ++i) {
        // The table stands in the order of the Level enum, so the index found is the enum's value:
        // "Q" or "q" stops at 2, which is Level::Q. Adding 32 to an ASCII capital gives its small
        // letter ('Q' is 81, 'q' 113), and the size test keeps a longer word that starts with such
        // a letter from matching.
        if (name == kLevelNames[i] || (name.size() == 1 && name[0] == kLevelNames[i][0] + 32)) {
            return static_cast<glyphor::Level>(i);
        }
    }
    usage("level must be \"L\", \"M\", \"Q\" or \"H\" (either case), not \"" + name + "\"");
}

// Names are matched exactly, in small letters. This is the charset text is stored in; readOptions
// has a list of its own, because reading also knows "auto" and uses another enum.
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
    // Strings are tested first because a Python str is a sequence too and would otherwise reach
    // the three-part branch below.
    if (py::isinstance<py::str>(colour)) {
        const std::string text = colour.cast<std::string>();
        // The digits are checked before the conversion because std::stoul alone would also take a
        // sign, leading spaces or a 0x prefix, and would stop quietly at the first other
        // character. Six hex digits stay within 24 bits, so the conversion cannot overflow:
        // "#FF8000" gives 0xFF8000.
        if (text.size() == 7 && text[0] == '#' &&
            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            return static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
        }
        usage("a colour must be \"#RRGGBB\", not \"" + text + "\"");
    }
    // Python's bool is a subclass of int, so True would pass as the colour 0x000001 without the
    // second test.
    if (py::isinstance<py::int_>(colour) && !py::isinstance<py::bool_>(colour)) {
        // Taken as long long so that a negative number or one above 24 bits arrives unchanged and
        // is refused by the range test, not wrapped by the cast to 32 bits unsigned.
        const long long value = colour.cast<long long>();
        if (value < 0 || value > 0xFFFFFF) {
            usage("a colour number must be 0x000000 to 0xFFFFFF");
        }
        return static_cast<std::uint32_t>(value);
    }
    if (py::isinstance<py::sequence>(colour) && py::len(colour) == 3) {
        std::uint32_t rgb = 0;
        for (const py::handle part : colour) {
            // A part that is not an int becomes -1, so a float or a string ends in the same
            // message as a number out of range.
            const long long c = py::isinstance<py::int_>(part) ? part.cast<long long>() : -1;
            if (c < 0 || c > 255) {
                usage("a colour's red, green and blue must be 0 to 255");
            }
            // Each part pushes the earlier ones up by eight bits: (255, 128, 0) goes 0xFF, 0xFF80,
            // 0xFF8000, the same number that "#FF8000" gives. The range test above keeps a part
            // from spilling into its neighbour.
            rgb = (rgb << 8) | static_cast<std::uint32_t>(c);
        }
        return rgb;
    }
    usage("a colour must be \"#RRGGBB\", 0xRRGGBB or (red, green, blue)");
}

// The symbology as Python names it, and back; as glyphor-cli's --json names it.
const char* symbologyName(glyphor::Symbology symbology) {
    // QrCode falls to the default, so a Symbology value added later would be called "qr-code"
    // until it gets a case here.
    switch (symbology) {
        case glyphor::Symbology::MicroQr:
            return "micro-qr";
        case glyphor::Symbology::Rmqr:
            return "rmqr";
        default:
            return "qr-code";
    }
}

// "R13x59" for an rMQR symbol, None for a square one.
template <typename S>
py::object symbolSize(const S& s) {
    // Works for both Symbol and ReadResult, which share these three getters. The result type is
    // py::object because one branch gives None and the other a str.
    if (s.symbology() != glyphor::Symbology::Rmqr) {
        return py::none();
    }
    return py::str(glyphor::rmqrSizeName(s.height(), s.width()));
}

glyphor::Symbology symbologyNamed(int value) {
    // Guards numbers that come out of a pickle. The test has to precede the cast: Symbology is
    // stored in eight bits, so 256 would wrap to 0 and pass as QrCode. Rmqr serves as the upper
    // bound because it is the last enumerator; a value added after it must take its place here.
    if (value < 0 || value > static_cast<int>(glyphor::Symbology::Rmqr)) {
        usage("not a pickled glyphor symbol");
    }
    return static_cast<glyphor::Symbology>(value);
}

// The modules as a NumPy array when NumPy is there, else as a list of rows of 0 and 1.
py::object moduleArray(const std::vector<std::uint8_t>& modules, int width, int height) {
    // Both branches below trust width and height to describe the vector. When they do not, for
    // instance when there are sizes but no modules, the shape becomes 0 x 0 and the caller gets an
    // empty array or list instead of a read past the end. The cast makes the product a size_t, so
    // it is not computed in int.
    if (modules.size() != static_cast<std::size_t>(width) * height) {
        width = 0;
        height = 0;
    }
    try {
        // Tried on each call, so NumPy stays an optional dependency. The import has to succeed
        // before py::array_t is used, since that class needs NumPy itself; a failed import selects
        // the list form.
        py::module_::import("numpy");
    } catch (const py::error_already_set&) {
        py::list rows;
        for (int y = 0; y < height; ++y) {
            py::list row;
            for (int x = 0; x < width; ++x) {
                row.append(modules[static_cast<std::size_t>(y) * width + x]);
            }
            rows.append(row);
        }
        return rows;
    }
    // A new array that owns its memory, shaped rows first. The modules are copied into it, so
    // writing to the array in Python leaves the symbol as it was, and the array may outlive the
    // symbol.
    py::array_t<std::uint8_t> array({height, width});
    if (width > 0 && height > 0) {
        // One copy is enough because both sides hold one byte a module, row after row without
        // gaps. It is skipped for an empty shape, where there is nothing to copy.
        std::memcpy(array.mutable_data(), modules.data(), modules.size());
    }
    return array;
}

// Gives the bytes that MakeOptions::setText takes: a str as UTF-8, bytes as they are. With charset
// Ansi the core converts from UTF-8 itself, so no conversion to another charset belongs here.
std::string textBytes(const py::object& text) {
    if (py::isinstance<py::str>(text)) {
        // A lone surrogate has no UTF-8 form: say so as every other bad text does.
        PyObject* utf8 = PyUnicode_AsUTF8String(text.ptr());
        if (utf8 == nullptr) {
            // The failed call leaves a Python exception pending. It is cleared first because the
            // refusal is raised as a glyphor::Error, and the translator calls into Python to build
            // that exception.
            PyErr_Clear();
            usage("text must be valid Unicode: it holds a lone surrogate");
        }
        // PyUnicode_AsUTF8String returns a new reference; reinterpret_steal takes it over without
        // raising the count, so the temporary releases it once the bytes have been copied into the
        // string.
        return py::reinterpret_steal<py::bytes>(utf8).cast<std::string>();
    }
    if (py::isinstance<py::bytes>(text) || py::isinstance<py::bytearray>(text)) {
        return py::bytes(text).cast<std::string>();
    }
    usage("text must be str or bytes");
}

// The version as given: None, 1 to 40, or for Micro QR 1 to 4 or "M1" to "M4" (which make
// one without micro=True).
int parseVersion(const py::object& version, bool& micro) {
    if (version.is_none()) {
        // 0 is the core's value for the smallest version that holds the text. An explicit 0 from
        // Python does not get this far: the range test below starts at 1.
        return 0;
    }
    if (py::isinstance<py::str>(version)) {
        const std::string v = version.cast<std::string>();
        // Exactly two characters, the letter in either case and a digit 1 to 4: "m3" passes, while
        // "M5" and "M10" are refused. A plain number written as a string, such as "7", is refused
        // too.
        if (v.size() != 2 || (v[0] != 'M' && v[0] != 'm') || v[1] < '1' || v[1] > '4') {
            usage("a Micro QR version must be \"M1\" to \"M4\"");
        }
        // Written through the reference, so the caller's later choices (symbology, mask range,
        // largest version) follow the Micro QR rules although micro=True was not given.
        micro = true;
        return v[1] - '0';
    }
    // The bool test is needed because True is an int to Python and would otherwise mean version 1.
    if (!py::isinstance<py::int_>(version) || py::isinstance<py::bool_>(version)) {
        usage("version must be an int, \"M1\" to \"M4\" or None");
    }
    const long long v = version.cast<long long>();
    // Depends on micro as the caller passed it: with micro=True the number 5 is out of range,
    // without it 5 is an ordinary QR Code version.
    const int largest = micro ? 4 : 40;
    if (v < 1 || v > largest) {
        usage(micro ? "a Micro QR version must be 1 to 4 (\"M1\" to \"M4\"), or None"
                    : "version must be 1 to 40, or None for the smallest that holds the text");
    }
    return static_cast<int>(v);
}

// An rMQR symbol's size: "R13x59", or a height and a width (None: any); any of them makes
// one without rmqr=True.
void setRmqrSize(glyphor::MakeOptions& o, bool& rmqr, const py::object& size,
                 std::optional<int> height, std::optional<int> width) {
    // 0 stands for any size in the core, so an absent height or width becomes 0. When size is
    // given, parseRmqrSize fills both: "R13x59" gives h = 13 and w = 59.
    int h = height.value_or(0);
    int w = width.value_or(0);
    if (!size.is_none()) {
        if (!py::isinstance<py::str>(size) ||
            !glyphor::parseRmqrSize(size.cast<std::string>(), h, w)) {
            usage("size must be an rMQR size such as \"R13x59\" (height x width), or None");
        }
        // The optionals are tested, not h and w, since those two already hold the numbers parsed
        // from size by now.
        if (height || width) {
            usage("size names the height and the width: give it alone");
        }
    }
    // An explicit 0 would look just like the core's "any" after value_or, so zero and negative
    // numbers are refused while the optionals still tell given from absent. Whether the symbology
    // has the size is left to the core.
    if ((height && *height <= 0) || (width && *width <= 0)) {
        usage("height and width are rMQR modules, or None for any");
    }
    // rmqr is the caller's variable: naming a size, height or width switches it on, and
    // makeOptions tests it afterwards. When it stays false the options are left untouched, with
    // the symbology at QrCode.
    rmqr = rmqr || h != 0 || w != 0;
    if (rmqr) {
        o.setSymbology(glyphor::Symbology::Rmqr).setHeight(h).setWidth(w);
    }
}

glyphor::MakeOptions makeOptions(const py::object& text, const std::string& level,
                                 const py::object& version, std::optional<int> mask,
                                 const std::string& charset, std::optional<int> eci, bool kanji,
                                 bool hanzi, bool gs1, bool autoExtend,
                                 std::optional<int> maxVersion, bool boostLevel, bool micro,
                                 bool rmqr = false, const py::object& size = py::none(),
                                 std::optional<int> height = std::nullopt,
                                 std::optional<int> width = std::nullopt) {
    // The order of the steps below matters, because two flags can change on the way. setRmqrSize
    // may switch rmqr on and parseVersion may switch micro on, and the checks that follow each of
    // them rely on the final value.
    glyphor::MakeOptions o;
    o.setText(textBytes(text));
    o.setLevel(parseLevel(level));
    setRmqrSize(o, rmqr, size, height, width);
    // A version given as a string can only mean Micro QR, so it conflicts with rmqr just as
    // micro=True does. Testing it here, before parseVersion, gives the message about the conflict
    // instead of the general one about versions.
    if (rmqr && (micro || py::isinstance<py::str>(version))) {
        usage("rmqr excludes micro and the Micro QR versions");
    }
    if (rmqr && !version.is_none()) {
        usage("an rMQR size is given by size, height or width, not by version");
    }
    // An absent mask passes and becomes -1 below, which the core accepts for rMQR beside 0.
    if (rmqr && mask && *mask != 0) {
        usage("rMQR has one mask pattern: mask must be 0, or None");
    }
    if (rmqr && maxVersion) {
        usage("max_version has no place in rMQR: a size given is never outgrown");
    }
    // For rMQR the version is None by now, so this stores 0, as the core expects there. For the
    // others it may set micro, which is why the symbology is chosen after this line.
    o.setVersion(parseVersion(version, micro));
    if (micro) {
        o.setSymbology(glyphor::Symbology::MicroQr);
    }
    o.setMask(mask.value_or(-1));
    // None has already been turned into -1, the core's value for the best mask. Testing the
    // optional refuses a -1 written by the caller, so None stays the one way to ask for it. The
    // upper bound follows micro: mask 5 is valid for QR Code and refused for Micro QR.
    if (mask && (*mask < 0 || *mask > (micro ? 3 : 7))) {
        usage(micro ? "a Micro QR mask must be 0 to 3, or None for the best"
                    : "mask must be 0 to 7, or None for the best");
    }
    o.setCharset(parseCharset(charset));
    o.setEci(eci.value_or(-1));
    // As with the mask, -1 means "no header" to the core and is reserved for None; an explicit
    // negative number is refused instead of silently dropping the header.
    if (eci && *eci < 0) {
        usage("eci must be an assignment number 0 to 999999, or None");
    }
    o.setKanji(kanji);
    o.setHanzi(hanzi);
    o.setGs1(gs1);
    o.setAutoExtend(autoExtend);
    // The core's own default of 40 does not fit Micro QR, where versions end at 4, so the default
    // is chosen here after micro is settled.
    o.setMaxVersion(maxVersion.value_or(micro ? 4 : 40));
    // A limit must leave room for the version asked for: version=10 with max_version=5 is refused.
    // With version None, o.version() is 0, and std::max raises the lower bound to 1.
    if (maxVersion && (*maxVersion < std::max(o.version(), 1) || *maxVersion > (micro ? 4 : 40))) {
        usage(micro ? "max_version must be 1 to 4 and not below version, or None"
                    : "max_version must be 1 to 40 and not below version, or None");
    }
    o.setBoostLevel(boostLevel);
    // Characters can be lost only where the text is stored in code page 936: with charset Ansi, or
    // with hanzi when no ECI names another charset. The cheap tests come first, so losesCharacters
    // does not walk the text in the other cases, and the warning is issued only when it reports a
    // loss.
    if ((o.charset() == glyphor::Charset::Ansi || (o.hanzi() && o.eci() == -1)) &&
        glyphor::losesCharacters(o.text(), glyphor::Charset::Ansi) &&
        PyErr_WarnEx(PyExc_UserWarning,
                     "characters without a code page 936 form were replaced by '?'", 1) < 0) {
        // PyErr_WarnEx returns a negative number when the user's filters make the warning an
        // exception, which is then already pending. error_already_set picks up that pending
        // exception and carries it through the C++ frames to Python.
        throw py::error_already_set();  // warnings turned into errors
    }
    return o;
}

glyphor::Symbol makeSymbol(const py::object& text, const std::string& level,
                           const py::object& version, std::optional<int> mask,
                           const std::string& charset, std::optional<int> eci, bool kanji,
                           bool hanzi, bool gs1, bool autoExtend, std::optional<int> maxVersion,
                           bool boostLevel, bool micro, bool rmqr, const py::object& size,
                           std::optional<int> height, std::optional<int> width) {
    const glyphor::MakeOptions o =
        makeOptions(text, level, version, mask, charset, eci, kanji, hanzi, gs1, autoExtend,
                    maxVersion, boostLevel, micro, rmqr, size, height, width);
    // The options are plain C++ data by now, so other Python threads may run while the symbol is
    // made. Nothing below may touch a Python object. The guard takes the GIL back when it goes out
    // of scope, also when makeSymbol throws, so the error is translated and the Symbol wrapped
    // with the GIL held.
    py::gil_scoped_release unlocked;
    return glyphor::makeSymbol(o);
}

std::vector<glyphor::Symbol> makeSymbolSet(const py::object& text, int count,
                                           const std::string& level, const py::object& version,
                                           std::optional<int> mask, const std::string& charset,
                                           std::optional<int> eci, bool kanji, bool hanzi, bool gs1,
                                           bool autoExtend, std::optional<int> maxVersion,
                                           bool boostLevel) {
    // Structured append has no place in Micro QR or rMQR, so there are no parameters for them:
    // micro is passed as false and the rMQR parameters keep their defaults. The remaining
    // arguments go through the same checks as for a single symbol.
    const glyphor::MakeOptions o =
        makeOptions(text, level, version, mask, charset, eci, kanji, hanzi, gs1, autoExtend,
                    maxVersion, boostLevel, false);
    py::gil_scoped_release unlocked;
    return glyphor::makeSymbolSet(o, count);
}

glyphor::FileType fileTypeNamed(const std::string& kind) {
    std::string k;
    for (const char c : kind) {
        // std::tolower is defined for values of unsigned char and EOF only, and char may be
        // signed, so a byte above 127 is cast before the call. The original spelling is kept for
        // the message below.
        k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (k == "png") {
        return glyphor::FileType::Png;
    }
    if (k == "bmp") {
        return glyphor::FileType::Bmp;
    }
    if (k == "mono-bmp") {
        return glyphor::FileType::MonoBmp;
    }
    if (k == "svg") {
        return glyphor::FileType::Svg;
    }
    if (k == "txt" || k == "text") {
        return glyphor::FileType::Text;
    }
    usage("kind must be \"png\", \"bmp\", \"mono-bmp\", \"svg\" or \"txt\", not \"" + kind + "\"");
}

// Shared by render and saveToPath, so bytes and files take the same settings. It must run with the
// GIL held, because parseColour inspects Python objects.
glyphor::DrawOptions drawOptions(int moduleSize, const py::object& fg, const py::object& bg,
                                 int quietZone) {
    glyphor::DrawOptions draw;
    draw.setModuleSize(moduleSize);
    draw.setForeground(parseColour(fg));
    draw.setBackground(parseColour(bg));
    draw.setQuietZone(quietZone);
    return draw;
}

py::bytes render(const glyphor::Symbol& symbol, const std::string& kind, int moduleSize,
                 const py::object& fg, const py::object& bg, int quietZone) {
    const glyphor::DrawOptions draw = drawOptions(moduleSize, fg, bg, quietZone);
    const glyphor::FileType type = fileTypeNamed(kind);
    std::vector<std::uint8_t> data;
    {
        // The block limits the release to the drawing. data is declared outside it so that it
        // survives, and the GIL is back before py::bytes, which allocates a Python object, is
        // built from it.
        py::gil_scoped_release unlocked;
        data = glyphor::renderFile(symbol, type, draw);
    }
    // The length is passed along because picture data may hold zero bytes; without it the text
    // would end at the first one.
    return py::bytes(reinterpret_cast<const char*>(data.data()), data.size());
}

// A path as str, bytes or os.PathLike; bytes are decoded as the file system does.
std::string pathText(const py::object& path) {
    py::module_ os = py::module_::import("os");
    // os.fspath raises TypeError for an object that is no path, and os.fsdecode turns bytes into
    // str with the file system's encoding. The result leaves as a UTF-8 std::string, so callers
    // can release the GIL and keep using it.
    return py::str(os.attr("fsdecode")(os.attr("fspath")(path)));
}

void saveToPath(const glyphor::Symbol& symbol, const py::object& path, const py::object& kind,
                int moduleSize, const py::object& fg, const py::object& bg, bool monochrome,
                int quietZone) {
    const std::string file = pathText(path);
    // A kind that is given wins over the extension, so a PNG can be written to a path with any
    // ending.
    glyphor::FileType type =
        kind.is_none() ? glyphor::fileTypeForPath(file) : fileTypeNamed(py::str(kind));
    if (monochrome) {
        // Monochrome refines a bitmap and does not choose the file type: with a .bmp path it
        // selects MonoBmp, with a .png path it is refused. A kind of "mono-bmp" already means the
        // same, so it passes.
        if (type != glyphor::FileType::Bmp && type != glyphor::FileType::MonoBmp) {
            usage("monochrome is for .bmp files");
        }
        type = glyphor::FileType::MonoBmp;
    }
    const glyphor::DrawOptions draw = drawOptions(moduleSize, fg, bg, quietZone);
    // Path, type and drawing options have all been taken out of their Python objects above, so the
    // writing can run without the GIL.
    py::gil_scoped_release unlocked;
    glyphor::writeFile(file, symbol, type, draw);
}

glyphor::ReadOptions readOptions(bool fast, bool all, const std::string& charset) {
    glyphor::ReadOptions o;
    o.setFast(fast);
    o.setAll(all);
    // "auto" exists for reading only. The other spellings are those parseCharset accepts for
    // making, so a charset name that works for make works for read too; keep the two lists alike.
    if (charset == "auto") {
        o.setCharset(glyphor::TextCharset::Auto);
    } else if (charset == "utf8" || charset == "utf-8") {
        o.setCharset(glyphor::TextCharset::Utf8);
    } else if (charset == "ansi" || charset == "gbk" || charset == "cp936") {
        o.setCharset(glyphor::TextCharset::Ansi);
    } else {
        usage("charset must be \"auto\", \"utf8\" or \"ansi\", not \"" + charset + "\"");
    }
    return o;
}

// Pixels seen in place where their layout allows (rows of whole pixels one after another,
// any row stride), else copied into such rows first.
glyphor::Readings readArray(py::object image, const glyphor::ReadOptions& o) {
    py::module_ numpy = py::module_::import("numpy");
    // asarray returns an array as it is and converts other objects, so a PIL image or an object
    // with the array interface can be passed in. The variable keeps the array alive for as long as
    // the view below points into it.
    py::array array = numpy.attr("asarray")(image);
    // Kind 'u' with an item size of one byte is uint8 and nothing else. Bool arrays (kind 'b') and
    // wider integers are refused instead of scaled, since their range of brightness is not known.
    if (array.dtype().kind() != 'u' || array.itemsize() != 1) {
        usage("pixels must be an array of uint8, not " + std::string(py::str(array.attr("dtype"))));
    }
    if (array.ndim() != 2 && array.ndim() != 3) {
        usage("pixels must be height x width (grey) or height x width x 3 or 4 (RGB, RGBA)");
    }
    // A grey picture may come as height x width or as height x width x 1; both count as one
    // channel and take the same path from here.
    const int channels = array.ndim() == 2 ? 1 : static_cast<int>(array.shape(2));
    if (channels != 1 && channels != 3 && channels != 4) {
        usage("pixels must have 1, 3 or 4 channels, not " + std::to_string(channels));
    }
    // The limit is 1048576 a side. It keeps the casts of width and height to int below from losing
    // anything.
    if (array.shape(0) > 1 << 20 || array.shape(1) > 1 << 20) {
        usage("the picture is too large");
    }
    // A cropped RGB view img[:, 100:200] of a picture 640 wide keeps a row stride of 1920 and a
    // pixel stride of 3, and 1920 is at least 100 * 3, so it is read in place. img[::-1] has a
    // negative row stride and img[:, ::2] a pixel stride of 6; both are copied.
    const bool inPlace = array.strides(0) > 0 && array.strides(1) == channels &&
                         (array.ndim() == 2 || array.strides(2) == 1) &&
                         array.strides(0) >= array.shape(1) * channels;
    if (!inPlace) {
        // Assigned to the same variable, so the data pointer and the row stride used for the view
        // are those of the copy.
        array = numpy.attr("ascontiguousarray")(array);
    }
    const auto format = channels == 1   ? glyphor::PixelFormat::Grey
                        : channels == 3 ? glyphor::PixelFormat::Rgb
                                        : glyphor::PixelFormat::Rgba;
    const glyphor::ImageView view(static_cast<const std::uint8_t*>(array.data()),
                                  static_cast<int>(array.shape(1)),
                                  static_cast<int>(array.shape(0)), format, array.strides(0));
    // array is declared before this guard and therefore destroyed after it, when the GIL is held
    // again, as dropping a Python reference requires.
    py::gil_scoped_release unlocked;
    return glyphor::readSymbols(view, o);
}

// A PIL image: grey, RGB and RGBA as they are, any other mode as RGB; through NumPy when it
// is there, else through the image's bytes.
glyphor::Readings readPil(py::object image, const glyphor::ReadOptions& o) {
    std::string mode = py::str(image.attr("mode"));
    // These three modes match the core's pixel formats byte for byte. Others, such as palette or
    // 1-bit pictures, store something else in their bytes and must be converted before the pixels
    // are read.
    if (mode != "L" && mode != "RGB" && mode != "RGBA") {
        image = image.attr("convert")("RGB");
        mode = "RGB";
    }
    try {
        py::module_::import("numpy");
        return readArray(image, o);
    } catch (const py::error_already_set& e) {
        // Only a failed import leads on to the way through bytes. Any other Python exception
        // raised inside readArray is passed on, and a glyphor::Error is of another type, so this
        // handler does not catch it.
        if (!e.matches(PyExc_ImportError)) {
            throw;
        }
    }
    // tobytes packs the rows without padding, which is why the view below is given no stride. The
    // string must live until readSymbols returns, since the view points into it.
    const std::string pixels = py::bytes(image.attr("tobytes")()).cast<std::string>();
    const py::tuple size = image.attr("size");
    const auto format = mode == "L"     ? glyphor::PixelFormat::Grey
                        : mode == "RGB" ? glyphor::PixelFormat::Rgb
                                        : glyphor::PixelFormat::Rgba;
    const glyphor::ImageView view(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                                  size[0].cast<int>(), size[1].cast<int>(), format);
    py::gil_scoped_release unlocked;
    return glyphor::readSymbols(view, o);
}

glyphor::Readings readEncoded(const std::string& bytes, const glyphor::ReadOptions& o) {
    // bytes is a C++ string owned by the caller, so no Python object is needed while the picture
    // is decoded.
    py::gil_scoped_release unlocked;
    return glyphor::readSymbolsFromBytes(bytes.data(), bytes.size(), o);
}

glyphor::Readings readAny(const py::object& image, const glyphor::ReadOptions& o) {
    py::module_ os = py::module_::import("os");
    // The tests run from the most specific kind to the loosest. Paths come first; PIL images come
    // before arrays, because they offer the array interface too but may need a change of mode
    // first.
    if (py::isinstance<py::str>(image) || py::isinstance(image, os.attr("PathLike"))) {
        const std::string path = pathText(image);
        py::gil_scoped_release unlocked;
        return glyphor::readSymbols(path, o);
    }
    if (py::isinstance<py::bytes>(image) || py::isinstance<py::bytearray>(image) ||
        py::isinstance<py::memoryview>(image)) {
        // The built-in bytes() accepts all three types and gives an unchanging copy, so a
        // bytearray or memoryview that is altered later does not affect the reading.
        const std::string bytes = py::bytes(py::module_::import("builtins").attr("bytes")(image));
        // Bytes naming a file that is there are a path (os.fsencode'd names); any others are
        // the picture itself.
        if (!bytes.empty() && bytes.size() < 4096 && bytes.find('\0') == std::string::npos &&
            py::bool_(os.attr("path").attr("isfile")(py::bytes(bytes)))) {
            const std::string path = pathText(py::bytes(bytes));
            py::gil_scoped_release unlocked;
            return glyphor::readSymbols(path, o);
        }
        return readEncoded(bytes, o);
    }
    // All three attributes are asked for together because one alone is ambiguous: an open file
    // also has a mode, and a NumPy array also has tobytes.
    if (py::hasattr(image, "mode") && py::hasattr(image, "convert") &&
        py::hasattr(image, "tobytes")) {
        return readPil(image, o);
    }
    if (py::hasattr(image, "read")) {
        const py::object data = image.attr("read")();
        // A file opened in text mode returns str from read(), which has already been decoded and
        // is no longer the picture's bytes.
        if (!py::isinstance<py::bytes>(data)) {
            usage("a file object to read from must be opened in binary mode");
        }
        return readEncoded(data.cast<std::string>(), o);
    }
    if (py::hasattr(image, "__array_interface__") || py::hasattr(image, "__array__") ||
        py::hasattr(image, "shape")) {
        return readArray(image, o);
    }
    usage(
        "read takes a path, bytes of a picture file, a binary file object, a NumPy array or "
        "a PIL image, not " +
        std::string(py::str(py::type::of(image).attr("__name__"))));
}

// Built like kindName: no default, with the last stage sharing the final return. The strings are
// the values of Result.stage.
const char* stageName(glyphor::ReadStage stage) {
    switch (stage) {
        case glyphor::ReadStage::Picture:
            return "picture";
        case glyphor::ReadStage::Locate:
            return "locate";
        case glyphor::ReadStage::Format:
            return "format";
        case glyphor::ReadStage::Version:
            return "version";
        case glyphor::ReadStage::Correction:
            return "correction";
        case glyphor::ReadStage::Content:
            break;
    }
    return "content";
}

// No symbol in the picture, or none whose data reads, is an empty list (or only the symbols
// found that do not read, when failures are asked for) unless errors are asked for.
std::vector<glyphor::ReadResult> readImage(const py::object& image, bool fast, bool all,
                                           const std::string& charset, bool errors, bool failures) {
    glyphor::ReadOptions o = readOptions(fast, all, charset);
    o.setIncludeFailures(failures);
    const glyphor::Readings readings = readAny(image, o);
    // With failures asked for, the list may hold symbols that did not read, so a list that is not
    // empty proves nothing; at least one result must be ok() for errors=True to stay quiet.
    const bool read = std::any_of(readings.begin(), readings.end(),
                                  [](const glyphor::ReadResult& r) { return r.ok(); });
    if (errors && !read) {
        // A failure at the Locate stage means no symbol was found and becomes kind "locate"; a
        // failure at another stage becomes "decode". The message is the reader's own.
        throw glyphor::Error(readings.failureStage() == glyphor::ReadStage::Locate
                                 ? glyphor::ErrorKind::Locate
                                 : glyphor::ErrorKind::Decode,
                             readings.failureMessage());
    }
    return readings.symbols();
}

// The pickled form of a result, and also what __eq__ compares, so a field added here takes part in
// both. resultFromState reads the items by position: new ones belong at the end, with a new length
// for it to accept. Data, text and modules go as bytes, which need not be valid UTF-8.
py::tuple resultState(const glyphor::ReadResult& r) {
    py::list corners;
    for (const glyphor::Corner& c : r.corners()) {
        corners.append(py::make_tuple(c.x, c.y));
    }
    return py::make_tuple(
        py::bytes(r.data()), py::bytes(r.text()), static_cast<int>(r.level()), r.version(),
        r.mask(), r.side(),
        py::bytes(reinterpret_cast<const char*>(r.modules().data()), r.modules().size()), corners,
        r.eci(), r.symbologyIdentifier(),
        py::make_tuple(r.structuredAppend().index(), r.structuredAppend().count(),
                       r.structuredAppend().parity()),
        static_cast<int>(r.charset()), r.charsetName(), r.charsetFromSymbol(),
        static_cast<int>(r.symbology()), r.width(), r.height(), r.ok(),
        static_cast<int>(r.failureStage()), r.failureMessage());
}

glyphor::ReadResult resultFromState(const py::tuple& t) {
    // 14 items before the symbology and the size came, 17 before the failures.
    if (t.size() != 14 && t.size() != 17 && t.size() != 20) {
        usage("not a pickled glyphor.Result");
    }
    glyphor::ReadResult r;
    r.setData(t[0].cast<std::string>());
    r.setText(t[1].cast<std::string>());
    // The mask keeps the number within 0 to 3, the values of Level, so that the level getter
    // cannot index past kLevelNames whatever the pickle holds.
    r.setLevel(static_cast<glyphor::Level>(t[2].cast<int>() & 3));
    r.setVersion(t[3].cast<int>());
    r.setMask(t[4].cast<int>());
    r.setSide(t[5].cast<int>());
    const std::string modules = t[6].cast<std::string>();
    r.setModules(std::vector<std::uint8_t>(modules.begin(), modules.end()));
    const py::list corners = t[7];
    std::array<glyphor::Corner, 4> at{};
    // Reads at most four corners. Missing ones stay at (0, 0) because the array is
    // value-initialised, and further ones are ignored.
    for (std::size_t k = 0; k < 4 && k < corners.size(); ++k) {
        const py::tuple c = corners[k];
        at[k] = {c[0].cast<double>(), c[1].cast<double>()};
    }
    r.setCorners(at);
    r.setEci(t[8].cast<int>());
    r.setSymbologyIdentifier(t[9].cast<std::string>());
    const py::tuple sa = t[10];
    r.setStructuredAppend({sa[0].cast<int>(), sa[1].cast<int>(), sa[2].cast<int>()});
    // Charset has the values 0 and 1, so the lowest bit is enough to keep the number in range.
    r.setCharset(static_cast<glyphor::Charset>(t[11].cast<int>() & 1));
    r.setCharsetName(t[12].cast<std::string>());
    r.setCharsetFromSymbol(t[13].cast<bool>());
    if (t.size() >= 17) {
        r.setSymbology(symbologyNamed(t[14].cast<int>()));
        r.setWidth(t[15].cast<int>());
        r.setHeight(t[16].cast<int>());
    } else {
        // A pickle of 14 items has no symbology and no sizes; it is taken as a square symbol, with
        // side for both.
        r.setWidth(r.side()).setHeight(r.side());
    }
    // A result whose ok item is true skips this, so setFailure is called for failed ones alone.
    // Shorter pickles have no such items and are restored without a failure.
    if (t.size() == 20 && !t[17].cast<bool>()) {
        const int stage = t[18].cast<int>();
        // The number is tested before the cast, so that stageName and the comparisons of stages do
        // not meet a value the enum lacks.
        if (stage < 0 || stage > static_cast<int>(glyphor::ReadStage::Content)) {
            usage("not a pickled glyphor.Result");
        }
        r.setFailure(static_cast<glyphor::ReadStage>(stage), t[19].cast<std::string>());
    }
    return r;
}

// The public functions and methods, written in Python over the private ones so that inspect
// and help() show their signatures.
constexpr const char* kPythonLayer = R"PY(
import base64 as _base64
import collections as _collections

StructuredAppend = _collections.namedtuple("StructuredAppend", "index count parity")
StructuredAppend.__doc__ = ("The place of a symbol in a structured-append set: index from 0, "
                            "count of symbols, and the message's parity byte.")


def make(text, level="M", version=None, mask=None, charset="utf8", *, eci=None, kanji=False,
         hanzi=False, gs1=False, auto_extend=True, max_version=None, boost_level=False,
         micro=False, rmqr=False, size=None, height=None, width=None):
    """Makes a symbol of text (str, or bytes stored as they are).

    level is "L", "M", "Q" or "H" in either case; version 1 to 40 (a larger one is taken when
    the text does not fit, unless auto_extend is False) or None for the smallest; mask 0 to 7
    or None for the best; charset "utf8" or "ansi" (code page 936). eci puts an ECI header
    naming the stored charset (26 UTF-8, 29 GB 18030, 20 Shift JIS, 3 ISO-8859-1, ...) and
    stores the text in it; kanji stores Shift JIS with kanji and kana in the Kanji mode; hanzi
    stores code page 936 with GB 2312 characters in the Hanzi mode; gs1 marks GS1 element
    strings (FNC1 in first position). max_version (1 to 40) is the largest version it may
    grow to; boost_level raises the level as far as the text still fits the version chosen.
    micro=True makes a Micro QR symbol: version 1 to 4 or "M1" to "M4" (a version "M1" to
    "M4" makes one without micro=True), mask 0 to 3, level "L", "M" or "Q" as the version has
    it (M1 only "L", "Q" only M4), no eci, hanzi or gs1. rmqr=True makes a rectangular
    Micro QR (rMQR) symbol, levels "M" and "H", of the smallest area that holds the text; size
    ("R13x59": height 13, width 59) fixes it, height (7, 9, 11, 13, 15, 17) or width (27, 43,
    59, 77, 99, 139) keeps to it, and each makes one without rmqr=True; no version,
    max_version or hanzi, mask only 0. Raises glyphor.Error.
    """
    return _make(text, level, version, mask, charset, eci, kanji, hanzi, gs1, auto_extend,
                 max_version, boost_level, micro, rmqr, size, height, width)


def make_set(text, count, level="M", version=None, mask=None, charset="utf8", *, eci=None,
             kanji=False, hanzi=False, gs1=False, auto_extend=True, max_version=None,
             boost_level=False):
    """Splits text over count symbols (1 to 16) linked by structured-append headers.

    Each part is cut between characters and made as make() makes a symbol; returns the
    symbols in order. Raises glyphor.Error.
    """
    return _make_set(text, count, level, version, mask, charset, eci, kanji, hanzi, gs1,
                     auto_extend, max_version, boost_level)


def read(image, *, fast=False, all=False, charset="auto", errors=False, failures=False):
    """Reads the symbols in a picture; returns a list of Result, empty when none is found.

    image is a path (str, bytes or os.PathLike) of a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM
    file, the bytes of such a file, a binary file object, a NumPy uint8 array (height x width
    grey, or x 3 RGB, x 4 RGBA; strided views are read in place) or a PIL image. fast keeps to
    the first, quickest search; all reads every symbol, in reading order; charset ("auto",
    "utf8" or "ansi") says how bytes that no ECI names are read. With errors=True a picture
    without a readable symbol raises glyphor.Error (kind "locate" or "decode") instead of
    giving an empty list; a file that is no picture always raises. With failures=True the
    symbols found whose data do not read come too (beside the others with all, else when
    none reads): their ok is False, stage and error say where and why reading stopped, and
    corners where they lie.
    """
    return _read(image, fast, all, charset, errors, failures)


def _save(self, file, module_size=4, fg="#000000", bg="#FFFFFF", monochrome=False,
          quiet_zone=4, *, kind=None):
    """Writes the symbol to a path or a binary file object.

    The kind ("png", "bmp", "mono-bmp", "svg" or "txt") is told by the path's extension
    unless given; a file object without a name takes "png". fg and bg are "#RRGGBB",
    0xRRGGBB or (r, g, b); quiet_zone is the light border in modules; monochrome writes a
    1-bit bitmap. A path is replaced only once the new file is complete.
    """
    if hasattr(file, "write"):
        if kind is None:
            name = getattr(file, "name", None)
            kind = "png"
            if isinstance(name, str) and "." in name:
                kind = name.rsplit(".", 1)[1].lower()
        if monochrome:
            kind = "mono-bmp"
        file.write(_render(self, kind, module_size, fg, bg, quiet_zone))
        return
    _save_path(self, file, kind, module_size, fg, bg, monochrome, quiet_zone)


def _png(self, module_size=4, fg="#000000", bg="#FFFFFF", quiet_zone=4):
    """The PNG file's bytes."""
    return _render(self, "png", module_size, fg, bg, quiet_zone)


def _bmp(self, module_size=4, fg="#000000", bg="#FFFFFF", quiet_zone=4, monochrome=False):
    """The bitmap file's bytes: 32-bit colour, or 1-bit with monochrome."""
    return _render(self, "mono-bmp" if monochrome else "bmp", module_size, fg, bg, quiet_zone)


def _svg(self, module_size=4, fg="#000000", bg="#FFFFFF", quiet_zone=4):
    """The SVG file as text."""
    return _render(self, "svg", module_size, fg, bg, quiet_zone).decode("utf-8")


def _terminal(self, quiet_zone=4):
    """UTF-8 block characters that draw the symbol in a terminal."""
    return _render(self, "txt", 4, "#000000", "#FFFFFF", quiet_zone).decode("utf-8")


def _data_uri(self, kind="png", module_size=4, fg="#000000", bg="#FFFFFF", quiet_zone=4):
    """A data: URI of the picture ("png", "bmp" or "svg") for HTML and CSS."""
    media = {"png": "image/png", "bmp": "image/bmp", "svg": "image/svg+xml"}
    if kind not in media:
        raise ValueError('kind must be "png", "bmp" or "svg"')
    data = _render(self, kind, module_size, fg, bg, quiet_zone)
    return "data:%s;base64,%s" % (media[kind], _base64.b64encode(data).decode("ascii"))


def _to_pil(self, module_size=4, fg="#000000", bg="#FFFFFF", quiet_zone=4):
    """The picture as a PIL image (RGB or L); needs PIL."""
    import io
    from PIL import Image
    image = Image.open(io.BytesIO(_png(self, module_size, fg, bg, quiet_zone)))
    image.load()
    return image


Symbol.save = _save
Symbol.png = _png
Symbol.bmp = _bmp
Symbol.svg = _svg
Symbol.terminal = _terminal
Symbol.data_uri = _data_uri
Symbol.to_pil = _to_pil
for _f in (_save, _png, _bmp, _svg, _terminal, _data_uri, _to_pil):
    _f.__qualname__ = "Symbol." + _f.__name__.lstrip("_")
    _f.__name__ = _f.__name__.lstrip("_")
del _f
)PY";

}  // namespace

// The name given here must stay the one the module is imported by, because structured_append below
// looks the module up again as "glyphor".
PYBIND11_MODULE(glyphor, m) {
    m.doc() =
        "Makes and reads QR Code, Micro QR and rMQR symbols.\n\n"
        "    symbol = glyphor.make(\"https://example.org\", level=\"Q\")\n"
        "    symbol.save(\"code.png\", module_size=8)\n"
        "    for result in glyphor.read(\"code.png\"):\n"
        "        print(result.text)\n";
    m.attr("__version__") = GLYPHOR_VERSION_STRING;

    // Static because the translator below is a lambda without captures, as pybind11 stores a plain
    // function pointer; it can reach a static variable but not a captured one.
    static py::exception<glyphor::Error> error(m, "Error");
    error.doc() =
        "A failure of glyphor; .kind says which step failed: \"usage\", \"encode\", "
        "\"picture\", \"locate\", \"decode\" or \"write\".";
    // pybind11 calls this for a C++ exception that leaves a bound function. An exception other
    // than glyphor::Error is not caught here and leaves the lambda again, which tells pybind11 to
    // try its other translators.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) {
                std::rethrow_exception(p);
            }
        } catch (const glyphor::Error& e) {
            // The exception object is built by hand so that kind can be set on it before it is
            // raised. PyErr_SetObject takes its own references, so the local one may be dropped
            // afterwards.
            py::object instance = py::handle(error.ptr())(e.what());
            instance.attr("kind") = kindName(e.kind());
            PyErr_SetObject(error.ptr(), instance.ptr());
        }
    });

    py::class_<glyphor::Symbol>(m, "Symbol",
                                "A made symbol: its settings and its modules. Pickles; equal "
                                "when its modules and settings are.")
        .def_property_readonly("version", &glyphor::Symbol::version,
                               "The version, 1 to 40 (Micro QR: 1 to 4 for M1 to M4; rMQR: 1 "
                               "to 32 for R7x43 to R17x139).")
        .def_property_readonly("mask", &glyphor::Symbol::mask,
                               "The mask pattern, 0 to 7 (Micro QR: 0 to 3; rMQR: 0).")
        .def_property_readonly("side", &glyphor::Symbol::side,
                               "Modules a side: 17 + 4 x version (Micro QR: 9 + 2 x version; "
                               "rMQR, not square: 0).")
        .def_property_readonly(
            "symbology", [](const glyphor::Symbol& s) { return symbologyName(s.symbology()); },
            "\"qr-code\", \"micro-qr\" or \"rmqr\".")
        .def_property_readonly("size", &symbolSize<glyphor::Symbol>,
                               "An rMQR symbol's size, \"R13x59\" (height x width); None for "
                               "the others.")
        .def_property_readonly("width", &glyphor::Symbol::width, "Modules across.")
        .def_property_readonly("height", &glyphor::Symbol::height, "Modules down.")
        .def_property_readonly(
            "level",
            [](const glyphor::Symbol& s) { return kLevelNames[static_cast<int>(s.level())]; },
            "The error correction level, \"L\", \"M\", \"Q\" or \"H\".")
        .def_property_readonly(
            "modules",
            [](const glyphor::Symbol& s) {
                // Builds a new array on each access, so code that reads many modules should keep
                // the result in a variable.
                return moduleArray(s.modules(), s.width(), s.height());
            },
            "height x width of 0 (light) and 1 (dark), rows first, without the quiet zone: a "
            "NumPy array, or a list of rows without NumPy.")
        .def("__eq__",
             [](const glyphor::Symbol& a, const glyphor::Symbol& b) {
                 // The comparison stops at the first difference; the small fields come first and
                 // the module vector, the longest to compare, last.
                 return a.version() == b.version() && a.mask() == b.mask() &&
                        a.level() == b.level() && a.side() == b.side() &&
                        a.symbology() == b.symbology() && a.width() == b.width() &&
                        a.height() == b.height() && a.modules() == b.modules();
             })
        .def(py::pickle(
            [](const glyphor::Symbol& s) {
                // Eight items, which the function below reads by position: version, mask, level,
                // side and modules, then symbology, width and height. New items belong at the end,
                // or older pickles would be misread.
                return py::make_tuple(s.version(), s.mask(), static_cast<int>(s.level()), s.side(),
                                      py::bytes(reinterpret_cast<const char*>(s.modules().data()),
                                                s.modules().size()),
                                      static_cast<int>(s.symbology()), s.width(), s.height());
            },
            [](const py::tuple& t) {
                // 5 items before the symbology and the size came.
                if (t.size() != 5 && t.size() != 8) {
                    usage("not a pickled glyphor.Symbol");
                }
                glyphor::Symbol s;
                s.setVersion(t[0].cast<int>());
                s.setMask(t[1].cast<int>());
                s.setLevel(static_cast<glyphor::Level>(t[2].cast<int>() & 3));
                // Setting the side also sets width and height, so it must come before the two
                // explicit setters. For an rMQR symbol the side is 0, and a later call would wipe
                // out its width and height. A pickle of five items gets both sizes from here.
                s.setSide(t[3].cast<int>());
                if (t.size() == 8) {
                    s.setSymbology(symbologyNamed(t[5].cast<int>()));
                    s.setWidth(t[6].cast<int>());
                    s.setHeight(t[7].cast<int>());
                }
                const std::string modules = t[4].cast<std::string>();
                // Checked once the sizes are final, for both lengths of pickle. The negative test
                // comes first because the cast to size_t would turn a negative width into a huge
                // number. A version 1 symbol, 21 modules a side, must bring 441 bytes.
                if (s.width() < 0 || s.height() < 0 ||
                    modules.size() != static_cast<std::size_t>(s.width()) * s.height()) {
                    usage("not a pickled glyphor.Symbol");
                }
                s.setModules(std::vector<std::uint8_t>(modules.begin(), modules.end()));
                return s;
            }))
        .def("__repr__", [](const glyphor::Symbol& s) {
            // The three symbologies give "7", "M2" and "R13x59": a plain number, the number with
            // an M before it, and the size in place of the number.
            const std::string micro = s.symbology() == glyphor::Symbology::MicroQr ? "M" : "";
            const std::string version = s.symbology() == glyphor::Symbology::Rmqr
                                            ? glyphor::rmqrSizeName(s.height(), s.width())
                                            : micro + std::to_string(s.version());
            return "<glyphor.Symbol version " + version + ", level " +
                   kLevelNames[static_cast<int>(s.level())] + ", mask " + std::to_string(s.mask()) +
                   ">";
        });

    py::class_<glyphor::ReadResult>(m, "Result",
                                    "A symbol read from a picture. Pickles, so that results "
                                    "cross process boundaries (multiprocessing).")
        .def_property_readonly(
            "text", [](const glyphor::ReadResult& r) { return py::str(r.text()); },
            "The data as text, read in the charset named by charset.")
        .def_property_readonly(
            "data", [](const glyphor::ReadResult& r) { return py::bytes(r.data()); },
            "The stored bytes.")
        .def_property_readonly("version", &glyphor::ReadResult::version,
                               "The version, 1 to 40 (Micro QR: 1 to 4 for M1 to M4; rMQR: 1 "
                               "to 32 for R7x43 to R17x139).")
        .def_property_readonly("mask", &glyphor::ReadResult::mask,
                               "The mask pattern, 0 to 7 (Micro QR: 0 to 3; rMQR: 0).")
        .def_property_readonly("side", &glyphor::ReadResult::side,
                               "Modules a side (rMQR, not square: 0).")
        .def_property_readonly(
            "symbology", [](const glyphor::ReadResult& r) { return symbologyName(r.symbology()); },
            "What was read: \"qr-code\", \"micro-qr\" or \"rmqr\".")
        .def_property_readonly("size", &symbolSize<glyphor::ReadResult>,
                               "An rMQR symbol's size, \"R13x59\" (height x width); None for "
                               "the others.")
        .def_property_readonly("width", &glyphor::ReadResult::width, "Modules across.")
        .def_property_readonly("height", &glyphor::ReadResult::height, "Modules down.")
        .def_property_readonly("eci", &glyphor::ReadResult::eci,
                               "The ECI designator the symbol gives, -1 when it gives none.")
        .def_property_readonly(
            "level",
            [](const glyphor::ReadResult& r) { return kLevelNames[static_cast<int>(r.level())]; },
            "The error correction level, \"L\", \"M\", \"Q\" or \"H\".")
        .def_property_readonly(
            "modules",
            [](const glyphor::ReadResult& r) {
                // Goes through the same size check as a made symbol, so a result whose modules do
                // not match its sizes gives an empty array.
                return moduleArray(r.modules(), r.width(), r.height());
            },
            "The sampled modules, height x width, rows first, 1 dark: a NumPy array, or a list "
            "of rows without NumPy.")
        .def_property_readonly(
            "corners",
            [](const glyphor::ReadResult& r) {
                // The order is that of ReadResult::corners(); resultState writes the same pairs in
                // the same order.
                py::list corners;
                for (const glyphor::Corner& c : r.corners()) {
                    corners.append(py::make_tuple(c.x, c.y));
                }
                return corners;
            },
            "(x, y) of the top-left, top-right, bottom-right and bottom-left corners, in "
            "pixels.")
        .def_property_readonly("symbology_identifier", &glyphor::ReadResult::symbologyIdentifier,
                               "The symbology identifier, \"]Q1\" to \"]Q6\".")
        .def_property_readonly(
            "structured_append",
            [](const glyphor::ReadResult& r) -> py::object {
                // A count of zero or less marks a symbol that belongs to no set.
                if (r.structuredAppend().count() <= 0) {
                    return py::none();
                }
                // The named tuple is created by the Python layer, which has not run yet while this
                // class is being bound. It is therefore looked up when the property is read, by
                // which time the module is complete.
                return py::module_::import("glyphor").attr("StructuredAppend")(
                    r.structuredAppend().index(), r.structuredAppend().count(),
                    r.structuredAppend().parity());
            },
            "StructuredAppend(index, count, parity) for a part of a set, else None.")
        .def_property_readonly(
            "charset", &glyphor::ReadResult::charsetName,
            "The charset the text was read in: \"utf-8\", \"cp936\", \"gb18030\", "
            "\"shift_jis\", \"iso-8859-1\", ...")
        .def_property_readonly("charset_from_symbol", &glyphor::ReadResult::charsetFromSymbol,
                               "True when an ECI or the Kanji mode named the charset.")
        .def_property_readonly("ok", &glyphor::ReadResult::ok,
                               "True when the symbol's data read; False for a symbol found that "
                               "does not read (read(..., failures=True)).")
        .def_property_readonly(
            "stage",
            [](const glyphor::ReadResult& r) -> py::object {
                if (r.ok()) {
                    return py::none();
                }
                return py::str(stageName(r.failureStage()));
            },
            "Where reading stopped for a symbol that does not read: \"locate\", \"format\", "
            "\"version\", \"correction\" or \"content\"; None when it reads.")
        .def_property_readonly(
            "error",
            [](const glyphor::ReadResult& r) -> py::object {
                if (r.ok()) {
                    return py::none();
                }
                return py::str(r.failureMessage());
            },
            "The reader's message for a symbol that does not read; None when it reads.")
        .def("__eq__",
             [](const glyphor::ReadResult& a, const glyphor::ReadResult& b) {
                 // Compares the pickled tuples with Python's ==, so two results are equal when
                 // each stored item is, corner coordinates and failure message included. Reading
                 // the same symbol from two pictures therefore need not give equal results.
                 return resultState(a).equal(resultState(b));
             })
        .def(py::pickle(&resultState, &resultFromState))
        .def("__repr__", [](const glyphor::ReadResult& r) {
            if (!r.ok()) {
                // repr puts quotes around the message and escapes line breaks, which keeps the
                // output on one line; the text of a result that reads gets the same treatment
                // below.
                return "<glyphor.Result not read (" + std::string(stageName(r.failureStage())) +
                       "): " + std::string(py::repr(py::str(r.failureMessage()))) + ">";
            }
            return "<glyphor.Result " + std::string(py::repr(py::str(r.text()))) + ", version " +
                   std::to_string(r.version()) + ">";
        });

    // The private functions are bound without argument names or defaults, so the Python layer must
    // pass each argument by position and in the C++ order: 17 for _make, 13 for _make_set. A
    // parameter added to one side has to be added at the same place on the other.
    m.def("_make", &makeSymbol);
    m.def("_make_set", &makeSymbolSet);
    m.def("_read", &readImage);
    m.def("_render", &render);
    m.def("_save_path", &saveToPath);
    addScan(m);
    // Runs the text with the module's own dictionary as its globals, so what it defines becomes
    // part of the module. It must come after the Symbol class is bound, because it assigns methods
    // to Symbol while it runs; _make, _render and the others are looked up later, when a function
    // is called.
    py::exec(kPythonLayer, m.attr("__dict__"));
}
