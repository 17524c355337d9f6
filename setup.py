# SPDX-License-Identifier: MIT
"""Builds the tarvex package with the project's CMake: the library and the Python module alone,
in Release, installed into the wheel as one directory, tarvex/, in which the extension finds
libtarvex beside it ($ORIGIN), as libtarvex_blas does. The CMake build directory is TARVEX_CMAKE_BUILD_DIR if set, and
CMAKE_BUILD_PARALLEL_LEVEL (else the number of usable CPUs) the number of jobs."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = Path(__file__).resolve().parent


def project_metadata():
    """The version and description of the project() line of CMakeLists.txt."""
    text = (SOURCE_DIR / "CMakeLists.txt").read_text()
    line = re.search(r"^project\(tarvex\s+(.*?)\)\s*$", text, re.MULTILINE | re.DOTALL)
    version = re.search(r"\bVERSION\s+([0-9.]+)", line.group(1))
    description = re.search(r'\bDESCRIPTION\s+"([^"]*)"', line.group(1))
    return version.group(1), description.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(os.environ.get("TARVEX_CMAKE_BUILD_DIR")
                         or Path(self.build_temp) / "cmake").resolve()
        package_root = Path(self.build_lib).resolve()
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(usable_cpus())
        subprocess.run(
            ["cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir),
             "-DCMAKE_BUILD_TYPE=Release",
             f"-DPython3_EXECUTABLE={sys.executable}",
             "-DTARVEX_BUILD_PYTHON=ON", "-DTARVEX_WERROR=OFF",
             "-DTARVEX_BUILD_TESTS=OFF", "-DTARVEX_BUILD_EXAMPLES=OFF",
             "-DTARVEX_BUILD_BENCH=OFF", "-DTARVEX_BUILD_DOCS=OFF",
             # The library beside the module, both in tarvex/ under the install prefix.
             "-DCMAKE_INSTALL_LIBDIR=tarvex", "-DTARVEX_PYTHON_INSTALL_DIR=."],
            check=True)
        # The BLAS library too: the Runtime component holds both, and a numpy user preloads it
        # from the package's folder.
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "_tarvex", "tarvex_blas",
                        "--parallel", jobs], check=True)
        # Only what this build installs: no module left over from an earlier one.
        shutil.rmtree(package_root / "tarvex", ignore_errors=True)
        for component in ("Runtime", "Python"):
            subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(package_root),
                            "--component", component], check=True)
        keep_library_under_soname(package_root / "tarvex")


def usable_cpus():
    """The CPUs this process may run on (taskset, a container's cpuset), not all the machine's."""
    if hasattr(os, "sched_getaffinity"):
        return len(os.sched_getaffinity(0))
    return os.cpu_count() or 1


def keep_library_under_soname(package_dir):
    """A wheel stores a symbolic link as a copy of its target: keep the one name the module
    loads (the soname link), holding the library itself."""
    for link in package_dir.glob("libtarvex*.so*"):
        if link.is_symlink():
            target = link.resolve()
            link.unlink()
            target.rename(link)


version, description = project_metadata()
setup(
    version=version,
    description=description,
    packages=[],  # the whole package comes from the CMake install above
    ext_modules=[Extension("tarvex._tarvex", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
