// geospot._geospot: the extension behind the geospot package. It loads the
// reader module at run time and links nothing of it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "PythonImage.h"

namespace py = pybind11;
using geospot_client::byteOrderName;
using geospot_client::photometricWord;
using geospot_client::pixelTypeName;
using geospot_python::PythonImage;

namespace {

// A slice of rows of step 1 as [start, stop) within the image's height;
// geospot.Image.read picks rows of other steps and single rows through it.
std::pair<std::int32_t, std::int32_t> rowRange(const PythonImage& image, const py::object& rows) {
    // A negative height counts as an empty image, so that slices are measured against 0 rows.
    const std::int32_t height = std::max(image.info().height, 0);
    if (rows.is_none()) return {0, height};
    if (!py::isinstance<py::slice>(rows)) throw py::type_error("rows must be a slice of rows, such as slice(0, 256)");
    py::ssize_t start = 0, stop = 0, step = 0, length = 0;
    // Resolves negative and oversized bounds as Python does. With 100 rows, slice(-10, None) gives
    // start 90 and length 10, hence {90, 100}, and so does slice(90, 500). On false a Python error
    // is pending, for example for a bound that is no integer, and error_already_set carries it on.
    if (!py::reinterpret_borrow<py::slice>(rows).compute(height, &start, &stop, &step, &length)) {
        throw py::error_already_set();
    }
    // Checked after compute(), which has put 1 for a missing step: slice(0, 256) passes,
    // slice(None, None, -1) does not.
    if (step != 1) throw py::value_error("rows must be a slice with a step of 1");
    // The end is start + length and not stop: slice(50, 20) of 100 rows leaves stop at 20, below
    // start, while its length of 0 gives the empty range {50, 50}. Both ends lie between 0 and
    // height, so narrowing to 32 bits loses nothing.
    return {static_cast<std::int32_t>(start), static_cast<std::int32_t>(start + length)};
}

// Paths and the messages that begin with them are the system's bytes: decoded
// as os.fsdecode does, a name that is not UTF-8 comes back as Python names it.
py::str systemText(const std::string& text) {
    // Returns a new reference, or null with a Python error pending.
    PyObject* decoded = PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<py::ssize_t>(text.size()));
    if (decoded == nullptr) throw py::error_already_set();
    // Steals that reference; borrowing would count it twice and leak the string.
    return py::reinterpret_steal<py::str>(decoded);
}

// Filled while the module is initialised and read by raiseWithSystemText. They own no reference:
// the exception types are kept alive by their registration. As plain pointers they need no
// destructor that would touch Python after the interpreter has ended.
PyObject* errorType = nullptr;
PyObject* notAnImageType = nullptr;
PyObject* readErrorType = nullptr;
PyObject* unboundedWorkType = nullptr;

// Raises the error as geospot/_errors.py makes it, of `type` and also the
// OSError of its errno value, with errno, strerror and filename; false where
// that could not be made, for the caller to raise the error of `type` alone.
bool raiseFileSystemError(PyObject* type, const py::str& message, int systemError, const std::string& file) {
    // Import, call and decoding of the file name all sit inside the try, so a failure of one of
    // them leads to the plain error instead of replacing the one being reported.
    try {
        const py::object error = py::module_::import("geospot._errors")
                                     .attr("file_system_error")(py::handle(type), message, systemError, systemText(file));
        // Raised under the object's own class, since file_system_error may return an instance of a
        // class other than `type`.
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
        return true;
    } catch (const py::error_already_set&) {
        // The caught exception has taken the Python error out of the interpreter, so the caller
        // starts with none pending.
        return false;
    }
}

// Translates geospot_python::Error and what derives from it. Another exception leaves through the
// rethrow, and pybind11 offers it to the next translator.
void raiseWithSystemText(std::exception_ptr thrown) {
    if (!thrown) return;
    try {
        std::rethrow_exception(thrown);
    } catch (const geospot_python::Error& e) {
        // UnboundedWork is asked for before ReadError, its base on the Python side; in the reverse
        // order an object that is both would be raised as a mere ReadError.
        PyObject* type = dynamic_cast<const geospot_python::NotAnImage*>(&e) != nullptr      ? notAnImageType
                         : dynamic_cast<const geospot_python::UnboundedWork*>(&e) != nullptr ? unboundedWorkType
                         : dynamic_cast<const geospot_python::ReadError*>(&e) != nullptr     ? readErrorType
                                                                                             : errorType;
        const py::str message = systemText(e.what());
        // A systemError of 0 means no errno value is known. In that case, or when the richer error
        // cannot be made, the next line raises the message under `type` alone.
        if (e.systemError() != 0 && raiseFileSystemError(type, message, e.systemError(), e.file())) return;
        PyErr_SetObject(type, message.ptr());
    }
}

} // namespace

// Runs at import. It builds the exception types first, then sets the pointers the translator
// reads, and last describes the image class, whose calls may raise those types.
PYBIND11_MODULE(_geospot, m) {
    m.doc() = "GeoSPOT images read through the reader module, as numpy arrays";

    // The last argument of the later registrations sets the base class: NotAnImage and ReadError
    // derive from Error, UnboundedWork from ReadError. Thus `except ReadError` also catches
    // UnboundedWork.
    auto error = py::register_exception<geospot_python::Error>(m, "Error");
    // Replaces the extension's own module name, so that tracebacks show geospot.Error, the name
    // under which users know it.
    error.attr("__module__") = "geospot";
    error.attr("__doc__") = "A GeoSPOT image could not be opened or read.";
    auto notAnImage = py::register_exception<geospot_python::NotAnImage>(m, "NotAnImage", error.ptr());
    notAnImage.attr("__module__") = "geospot";
    notAnImage.attr("__doc__") = "The file is not a GeoSPOT image the module recognises.";
    auto readError = py::register_exception<geospot_python::ReadError>(m, "ReadError", error.ptr());
    readError.attr("__module__") = "geospot";
    readError.attr("__doc__") = "A GeoSPOT image, or the module, failed while being opened or read.";
    auto unboundedWork = py::register_exception<geospot_python::UnboundedWork>(m, "UnboundedWork", readError.ptr());
    unboundedWork.attr("__module__") = "geospot";
    unboundedWork.attr("__doc__") =
        "The image would deliver far more rows than its pixel file holds, its header likely wrong; "
        "open(path, force=True) reads it anyway.";
    errorType = error.ptr();
    unboundedWorkType = unboundedWork.ptr();
    notAnImageType = notAnImage.ptr();
    readErrorType = readError.ptr();
    // pybind11 tries the newest translator first, so this must follow the registrations. Otherwise
    // their own translators would take these errors, leaving out errno and file name and reading
    // the message as UTF-8.
    py::register_exception_translator(raiseWithSystemText);  // tried before the translators above

    // geospot.Image (geospot/_image.py) builds numpy's conventions on this.
    py::class_<PythonImage> image(m, "Image", "One GeoSPOT image, opened through the reader module.");
    // The constructor, close and __exit__ run without the interpreter lock, so other Python
    // threads go on meanwhile; the C++ code they call must not touch Python objects unless it
    // takes the lock again. The constructor's arguments are C++ values before the lock is dropped.
    // read has no such guard, because its lambda handles Python objects. __exit__ returns None,
    // which lets an exception from the with block pass on.
    image
        .def(py::init<std::string, const std::string&, bool>(), py::arg("path"), py::arg("module"),
             py::arg("force") = false,
             py::call_guard<py::gil_scoped_release>())
        .def_property_readonly("path", [](const PythonImage& i) { return systemText(i.path()); }, "The pixel file.")
        .def_property_readonly("width", [](const PythonImage& i) { return i.info().width; },
                               "Pixels per row (the columns of read()), as the module tells them.")
        .def_property_readonly("height", [](const PythonImage& i) { return i.info().height; },
                               "Rows of the image (the rows of read()), as the module tells them.")
        .def_property_readonly("bands", [](const PythonImage& i) { return i.info().samplesPerPixel; },
                               "Samples per pixel: 3 for an RGB image, 1 for a palette colour or grey one.")
        .def_property_readonly("bits", [](const PythonImage& i) { return i.info().bitsPerSample; },
                               "Bits per sample as the header gives them.")
        .def_property_readonly("pixel_type",
                               [](const PythonImage& i) { return pixelTypeName(i.sampleFormat().type); },
                               "How the samples are stored, as PIXELTYPE says: 'unsigned', 'signed' or 'float'.")
        .def_property_readonly("byte_order",
                               [](const PythonImage& i) { return byteOrderName(i.sampleFormat().order); },
                               "The pixel file's byte order, as BYTEORDER says: 'little' (I, the default) or 'big' "
                               "(M). read() gives the values whatever it is.")
        .def_property_readonly("photometric",
                               [](const PythonImage& i) { return photometricWord(i.info().photometric); },
                               "'RGB' for three bands, 'palette colour' for one.")
        .def_property_readonly("resolution", &PythonImage::resolution,
                               "(x, y, unit): pixels per unit, the unit 'inch', 'centimetre' or 'none'; each "
                               "number the shortest decimal that gives the module's 32-bit value (0.04).")
        .def_property_readonly("pixel_size", &PythonImage::pixelSize,
                               "(x, y, unit): the size of one pixel in the unit of resolution, 1 / resolution "
                               "(0.04 pixels per centimetre: 25 centimetres).")
        .def_property_readonly("palette", &PythonImage::palette,
                               "The colour map as a (256, 4) uint8 array, or None for three bands.")
        .def_property_readonly("warnings",
                               [](const PythonImage& i) {
                                   // Made anew at each access; the texts go through systemText
                                   // because they may contain path bytes that are not UTF-8.
                                   py::tuple out(i.warnings().size());
                                   for (std::size_t k = 0; k < i.warnings().size(); ++k) out[k] = systemText(i.warnings()[k]);
                                   return out;
                               },
                               "What the header or palette file says that the module does not follow (its pixels "
                               "will be wrong, or the grey ramp stands for the palette), one sentence each; open() "
                               "also warns of each.")
        .def_property_readonly("shape", &PythonImage::shape, "The shape of read(): (height, width[, 3]).")
        .def_property_readonly("dtype", &PythonImage::dtype, "The dtype of read().")
        .def("read", [](PythonImage& i, const py::object& rows, const py::object& threads) {
                 const auto range = rowRange(i, rows);
                 // 0 tells PythonImage::read that no limit was given. An explicit threads=0 would
                 // look the same and is therefore refused on the next line; a negative number
                 // already fails in the cast.
                 const unsigned most = threads.is_none() ? 0u : threads.cast<unsigned>();
                 if (!threads.is_none() && most == 0) throw py::value_error("threads must be at least 1");
                 // The second row is exclusive: slice(0, 256) of a taller image passes 0 and 256.
                 return i.read(range.first, range.second, most);
             },
             py::arg("rows") = py::none(), py::kw_only(), py::arg("threads") = py::none(),
             "The image, or the rows of a slice, as a numpy array of the numbers the file stores: (rows, width, "
             "3) uint8 for three bands of 8 bits, (rows, width) for one band (uint8 up to 8 bits, uint16, uint32; "
             "int8, int16, int32 for PIXELTYPE SIGNEDINT; float32 for PIXELTYPE FLOAT), in whatever BYTEORDER. A "
             "read of 16 MiB or more is shared by up to `threads` threads (by default up to 8, one per core), each "
             "reading a stretch of the rows; threads=1 reads on the calling thread alone.")
        .def("close", &PythonImage::close, py::call_guard<py::gil_scoped_release>(),
             "Closes the pixel file and lets the module go; the attributes stay, reads raise ReadError.")
        .def_property_readonly("closed", &PythonImage::closed,
                               "Whether close() was called (or the with block left); a closed image reads no more.")
        .def("__enter__", [](PythonImage& i) -> PythonImage& { return i; }, py::return_value_policy::reference,
             "The image itself, for a with block that closes it at the end.")
        .def("__exit__", [](PythonImage& i, const py::args&) { i.close(); }, py::call_guard<py::gil_scoped_release>(),
             "Closes the image.")
        .def("__repr__", [](const PythonImage& i) {
            const auto& info = i.info();
            // Assembled as bytes and decoded as a whole, so a path that is not UTF-8 cannot make
            // repr() fail. An image of 100 by 50 pixels in colour ends in ": 100 x 50, 3 band(s)
            // of 8 bits>".
            return systemText("<geospot.Image " + i.path() + ": " + std::to_string(info.width) + " x " +
                              std::to_string(info.height) + ", " + std::to_string(info.samplesPerPixel) +
                              " band(s) of " + std::to_string(info.bitsPerSample) + " bits>");
        });
}
