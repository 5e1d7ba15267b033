// glyphor.scan: the symbols of a video file, a stream or a camera, as they appear.
#include "video_scan.h"

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>

#include "glyphor/video/video_error.h"
#include "video/symbol_scan.h"

namespace py = pybind11;

namespace {

// Binds a video symbol scanner to Python as an iterator. The bound scan function turns its
// arguments into options and a source name, then builds a Scan, which owns the native scanner.
// Each next() waits for that scanner with the GIL released and takes it back before touching
// Python objects, and its readings reach Python as ScanReading objects. Scanner errors caught
// while opening or fetching are rethrown as the module's Error with a kind string.
constexpr const char* kLevelNames[] = {"L", "M", "Q", "H"};

const char* videoKindName(glyphor::video::VideoErrorKind kind) {
    switch (kind) {
        case glyphor::video::VideoErrorKind::NoSource:
            return "no source";
        case glyphor::video::VideoErrorKind::Busy:
            return "busy";
        case glyphor::video::VideoErrorKind::Unreadable:
            return "unreadable";
        case glyphor::video::VideoErrorKind::Damaged:
            return "damaged";
        case glyphor::video::VideoErrorKind::Stalled:
            return "stalled";
    }
    // Reached when the value matches none of the cases above, so kind is still a usable string.
    return "video";
}

// Must be called with the GIL held. Error is looked up on the module at the moment of raising, so
// the module has to define it by then. The instance is built by hand because kind has to be set on
// it before it becomes the pending exception, which error_already_set then picks up.
[[noreturn]] void raiseVideoError(py::module_& m, const glyphor::video::VideoError& e) {
    py::object type = m.attr("Error");
    py::object instance = type(e.what());
    instance.attr("kind") = videoKindName(e.kind());
    PyErr_SetObject(type.ptr(), instance.ptr());
    throw py::error_already_set();
}

// The scan as a Python iterator: waiting for the next symbol lets other Python threads run
// and still answers Ctrl+C.
class Scan {
  public:
    Scan(py::module_ module, const std::string& source, const glyphor::video::ScanOptions& options)
        : module_(std::move(module)) {
        // The release guard lives inside the try block, so unwinding takes the GIL back before the
        // handler runs and creates Python objects.
        try {
            py::gil_scoped_release release;
            scan_ = std::make_unique<glyphor::video::SymbolScan>(source, options);
        } catch (const glyphor::video::VideoError& e) {
            raiseVideoError(module_, e);
        }
    }
    ~Scan() {
        py::gil_scoped_release release;
        // Reset here, while the GIL is released, instead of leaving it to member destruction. The
        // guard then ends with the body, so module_ drops its reference with the GIL held again.
        scan_.reset();
    }

    glyphor::video::ScanReading next() {
        if (!scan_) {
            throw py::stop_iteration();
        }
        for (;;) {
            bool ready = false;
            {
                // Scoped to this one call: the signal check below needs the GIL back.
                py::gil_scoped_release release;
                ready = scan_->ready(0.1);
            }
            if (ready) {
                break;
            }
            // Nonzero means a Python signal handler raised, for example KeyboardInterrupt, and
            // that exception is already pending. The scan is stopped first, then the pending
            // exception is passed on.
            if (PyErr_CheckSignals() != 0) {
                stop();
                throw py::error_already_set();
            }
        }
        std::optional<glyphor::video::ScanReading> reading;
        try {
            py::gil_scoped_release release;
            reading = scan_->next();
        } catch (const glyphor::video::VideoError& e) {
            raiseVideoError(module_, e);
        }
        // An empty optional is the scanner's end of sequence and becomes StopIteration.
        if (!reading) {
            throw py::stop_iteration();
        }
        return std::move(*reading);
    }

    void stop() {
        if (scan_) {
            // The scanner is stopped but not destroyed, so a next() waiting in another thread
            // still has a valid object.
            scan_->stop();
        }
    }

  private:
    py::module_ module_;
    std::unique_ptr<glyphor::video::SymbolScan> scan_;
};

}  // namespace

void addScan(py::module_& m) {
    py::class_<glyphor::video::ScanReading>(
        m, "ScanReading", "A symbol as it first appeared in a video: the frame and the reading.")
        .def_readonly("time", &glyphor::video::ScanReading::time,
                      "Seconds from the video's start (a camera: from its first frame).")
        .def_readonly("frame", &glyphor::video::ScanReading::frame, "The frame's number, from 0.")
        .def_readonly("result", &glyphor::video::ScanReading::result, "The whole Result.")
        .def_property_readonly(
            "text", [](const glyphor::video::ScanReading& r) { return py::str(r.result.text()); })
        .def_property_readonly(
            "data", [](const glyphor::video::ScanReading& r) { return py::bytes(r.result.data()); })
        .def_property_readonly(
            "version", [](const glyphor::video::ScanReading& r) { return r.result.version(); })
        .def_property_readonly("level",
                               [](const glyphor::video::ScanReading& r) {
                                   // The mask keeps the index within the four names: 2 gives "Q",
                                   // and 5 would wrap to 1, "M".
                                   return kLevelNames[static_cast<int>(r.result.level()) & 3];
                               })
        .def_property_readonly(
            "corners",
            [](const glyphor::video::ScanReading& r) {
                py::list corners;
                for (const glyphor::Corner& c : r.result.corners()) {
                    corners.append(py::make_tuple(c.x, c.y));
                }
                return corners;
            },
            "(x, y) of the top-left, top-right, bottom-right and bottom-left corners.")
        .def("__repr__", [](const glyphor::video::ScanReading& r) {
            char time[32];
            // Three decimals, so 1.23456 prints as 1.235; snprintf cuts off anything longer than
            // the buffer.
            std::snprintf(time, sizeof time, "%.3f", r.time);
            return "<glyphor.ScanReading " + std::string(py::repr(py::str(r.result.text()))) +
                   " at " + time + " s>";
        });

    py::class_<Scan>(m, "Scan", "The symbols of a video as they appear; iterate over it.")
        .def("__iter__", [](Scan& s) -> Scan& { return s; })
        .def("__next__", &Scan::next)
        .def("stop", &Scan::stop, "Ends the scan; iteration stops.")
        .def("__enter__", [](Scan& s) -> Scan& { return s; })
        .def("__exit__", [](Scan& s, py::args) { s.stop(); });

    m.def(
        "scan",
        [m](py::object source, bool allFrames, bool repeat, bool fast) mutable {
            glyphor::video::ScanOptions options;
            options.everyFrame = allFrames;
            options.repeat = repeat;
            options.read.setFast(fast);
            std::string name;
            if (!source.is_none()) {
                // os.fspath accepts strings and path objects such as pathlib.Path and raises
                // TypeError for types like int. None skips this and leaves the name empty.
                name = py::str(py::module_::import("os").attr("fspath")(source));
            }
            return std::make_unique<Scan>(m, name, options);
        },
        py::arg("source") = py::none(), py::kw_only(), py::arg("all_frames") = false,
        py::arg("repeat") = false, py::arg("fast") = false,
        "Yields each symbol of a video file, a stream URL or a camera (\"/dev/video0\"; None: "
        "the first camera) once, when it first appears, as ScanReading (time, frame, text, "
        "data, version, level, corners, result). all_frames reads every frame of a file "
        "(otherwise a busy reader skips frames); repeat yields a symbol again when it comes "
        "back after a second out of sight. Raises glyphor.Error (kind \"no source\", \"busy\", "
        "\"unreadable\", \"damaged\" or \"stalled\") when the source cannot be read.");
}
