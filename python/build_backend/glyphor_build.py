"""Builds the glyphor wheel with the project's own CMake build, for the Python running pip.

A PEP 517 backend on the standard library alone: it configures the tree with only the Python
module switched on, builds that one target for sys.executable and packs the package folder
(the extension, its stubs and py.typed) into a wheel. Offline, nothing is fetched.

GLYPHOR_BUILD_DIR names a CMake build folder to use (and keep) instead of a temporary one, so
that wheels for several Pythons share the compiled core; GLYPHOR_BUILD_JOBS the compile jobs.
"""

import base64
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

_SOURCE = pathlib.Path(__file__).resolve().parents[2]
_NAME = "glyphor"


def _version():
    for line in (_SOURCE / "pyproject.toml").read_text(encoding="utf-8").splitlines():
        if line.startswith("version = "):
            return line.split('"')[1]
    raise RuntimeError("pyproject.toml names no version")


def _tag():
    interpreter = "cp%d%d" % sys.version_info[:2]
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "%s-%s-%s" % (interpreter, interpreter, platform)


def _metadata():
    readme = (_SOURCE / "README.md").read_text(encoding="utf-8")
    return ("Metadata-Version: 2.1\n"
            "Name: %s\n"
            "Version: %s\n"
            "Summary: Makes and reads QR Code symbols\n"
            "Requires-Python: >=3.9\n"
            "Provides-Extra: numpy\n"
            "Requires-Dist: numpy; extra == \"numpy\"\n"
            "Provides-Extra: pil\n"
            "Requires-Dist: Pillow; extra == \"pil\"\n"
            "Description-Content-Type: text/markdown\n"
            "\n%s" % (_NAME, _version(), readme))


def _build_package(build):
    cmake = shutil.which("cmake")
    if not cmake:
        raise RuntimeError("cmake is needed to build glyphor (apt-get install cmake)")
    options = [
        "-DCMAKE_BUILD_TYPE=Release",
        "-DGLYPHOR_BUILD_APP=OFF", "-DGLYPHOR_BUILD_TESTS=OFF",
        "-DGLYPHOR_BUILD_BENCHMARKS=OFF", "-DGLYPHOR_BUILD_PYTHON=ON",
        "-DGLYPHOR_INSTALL=OFF", "-DBUILD_TESTING=OFF",
        "-DPython3_EXECUTABLE=" + sys.executable,
    ]
    # Another Python's findings must not stay in a shared build folder.
    unset = ["-U", "Python3_*", "-U", "_Python3_*", "-U", "PYTHON_*", "-U", "pybind11_*"]
    subprocess.run([cmake, "-S", str(_SOURCE), "-B", str(build)] + unset + options,
                   check=True, stdout=sys.stderr)
    jobs = os.environ.get("GLYPHOR_BUILD_JOBS", str(min(os.cpu_count() or 1, 6)))
    subprocess.run([cmake, "--build", str(build), "--target", "glyphor_python", "-j", jobs],
                   check=True, stdout=sys.stderr)
    package = pathlib.Path(build) / "python" / _NAME
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    if not (package / ("__init__" + suffix)).exists():
        raise RuntimeError("the build made no module for this Python (%s)" % suffix)
    return package, suffix


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (name, digest, len(data))


def _write_wheel(directory, package, suffix):
    version = _version()
    wheel_name = "%s-%s-%s.whl" % (_NAME, version, _tag())
    info = "%s-%s.dist-info" % (_NAME, version)
    files = {}
    for name in ("__init__" + suffix, "__init__.pyi", "py.typed"):
        files["%s/%s" % (_NAME, name)] = (package / name).read_bytes()
    files[info + "/METADATA"] = _metadata().encode("utf-8")
    files[info + "/WHEEL"] = ("Wheel-Version: 1.0\nGenerator: glyphor_build\n"
                              "Root-Is-Purelib: false\nTag: %s\n" % _tag()).encode()
    files[info + "/top_level.txt"] = (_NAME + "\n").encode()
    record = "".join(_record_line(name, data) for name, data in files.items())
    record += info + "/RECORD,,\n"
    files[info + "/RECORD"] = record.encode()
    path = pathlib.Path(directory) / wheel_name
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files.items():
            entry = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            entry.external_attr = (0o755 if name.endswith(suffix) else 0o644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)
    return wheel_name


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    shared = os.environ.get("GLYPHOR_BUILD_DIR")
    if shared:
        package, suffix = _build_package(pathlib.Path(shared))
        return _write_wheel(wheel_directory, package, suffix)
    with tempfile.TemporaryDirectory(prefix="glyphor-build-") as build:
        package, suffix = _build_package(pathlib.Path(build))
        return _write_wheel(wheel_directory, package, suffix)


def build_sdist(sdist_directory, config_settings=None):
    import tarfile
    base = "%s-%s" % (_NAME, _version())
    listed = subprocess.run(["git", "-C", str(_SOURCE), "ls-files", "-z"], check=True,
                            capture_output=True).stdout.decode().split("\0")
    path = pathlib.Path(sdist_directory) / (base + ".tar.gz")
    with tarfile.open(path, "w:gz") as archive:
        for name in filter(None, listed):
            archive.add(str(_SOURCE / name), arcname=base + "/" + name, recursive=False)
        info = tarfile.TarInfo(base + "/PKG-INFO")
        data = _metadata().encode("utf-8")
        info.size = len(data)
        import io
        archive.addfile(info, io.BytesIO(data))
    return path.name
