# SPDX-License-Identifier: MIT
"""The Python package as users get it, from this source tree: pip builds the wheel (one CMake
build), which must hold exactly the package; installed into a fresh virtual environment that
sees the system's numpy, it passes the Python suite run from outside the source tree without
PYTHONPATH, and uninstalls without a trace; the system interpreter imports it from a plain
directory. The same CMake build, installed with cmake --install into a virtual environment's
prefix, lands where that interpreter looks and its manifest removes it whole; and the directory
chosen for Debian's /usr and /usr/local is one the system interpreter searches.

Run with the interpreter to build for: /usr/bin/python3 tests/package/check_python_package.py
"""

import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
# Neither the caller's PYTHONPATH nor a source tree may stand in for the installed package.
ENV = {name: value for name, value in os.environ.items() if name not in ("PYTHONPATH", "PYTHONHOME")}
ENV["PYTHONDONTWRITEBYTECODE"] = "1"


def run(*command, cwd=None, env=None, capture=False):
    print("+", " ".join(str(part) for part in command), flush=True)
    result = subprocess.run([str(part) for part in command], cwd=cwd, env=env or ENV, check=True,
                            text=True, stdout=subprocess.PIPE if capture else None)
    return result.stdout


def cached_value(build_dir, name):
    for line in (build_dir / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(name + ":"):
            return line.split("=", 1)[1]
    raise AssertionError(f"{name} is not in the cache of {build_dir}")


def check_wheel_contents(wheel):
    """The package's files, each once: every module of python/tarvex/, the generated version,
    the extension and the two libraries under their sonames alone (a wheel would copy a symbolic
    link)."""
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        metadata = next(n for n in names if n.endswith(".dist-info/METADATA"))
        fields = archive.read(metadata).decode().splitlines()
    package = sorted(name for name in names if ".dist-info/" not in name)
    extension = "tarvex/_tarvex" + sysconfig.get_config_var("EXT_SUFFIX")
    expected = sorted(
        [f"tarvex/{p.name}" for p in (SOURCE_DIR / "python/tarvex").glob("*.py")]
        + ["tarvex/_version.py", extension, "tarvex/libtarvex.so.0", "tarvex/libtarvex_blas.so.0"])
    assert package == expected, f"the wheel holds {package}, expected {expected}"
    assert any(n.endswith(".dist-info/LICENSE") for n in names), names
    for field in ("Name: tarvex", "Requires-Dist: numpy", "License: MIT"):
        assert field in fields, f"{field!r} missing from the wheel's metadata: {fields}"
    assert any(f.startswith("Requires-Python: ") for f in fields), fields


def check_run_paths(package_dir):
    """The extension finds the library beside it and nowhere else: no path into a build or
    source tree, which would be gone on the user's machine."""
    def run_paths(binary):
        dynamic = run("readelf", "--dynamic", binary, capture=True)
        return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines()
                if "(RUNPATH)" in line or "(RPATH)" in line]
    (extension,) = package_dir.glob("_tarvex*.so")
    assert run_paths(extension) == ["$ORIGIN"], run_paths(extension)
    assert run_paths(package_dir / "libtarvex.so.0") == [], run_paths(package_dir / "libtarvex.so.0")
    blas = package_dir / "libtarvex_blas.so.0"
    assert run_paths(blas) == ["$ORIGIN"], run_paths(blas)


def site_packages(python):
    return Path(run(python, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))",
                    capture=True).strip())


def check_uninstalled(site, version):
    left = sorted(str(file) for path in site.glob("tarvex*")
                  for file in ([path] if path.is_file() else path.rglob("*")) if file.is_file())
    assert not left, f"left behind in {site}: {left}"
    print(f"tarvex {version} removed from {site}")


def check_wheel_in_venv(wheel, venv, work_dir, version):
    python = venv / "bin/python"
    run(python, "-m", "pip", "install", "--no-index", wheel)
    site = site_packages(python)
    check_run_paths(site / "tarvex")
    run(python, SOURCE_DIR / "tests/package/consumer.py", site, version, cwd=work_dir)
    env = dict(ENV, TARVEX_TESTED_PACKAGE=str(site / "tarvex"))
    run(python, "-m", "pytest", "-q", "-p", "no:cacheprovider", SOURCE_DIR / "python/tests",
        cwd=work_dir, env=env)
    run(python, "-m", "pip", "uninstall", "--yes", "tarvex")
    check_uninstalled(site, version)


def check_wheel_in_system_interpreter(wheel, work_dir, version):
    target = work_dir / "target"
    run(sys.executable, "-m", "pip", "install", "--no-index", "--no-deps", "--target", target,
        wheel)
    run(sys.executable, SOURCE_DIR / "tests/package/consumer.py", target, version, cwd=work_dir,
        env=dict(ENV, PYTHONPATH=str(target)))


def check_cmake_install_in_venv(build_dir, venv, work_dir, version):
    """Reconfigured for the environment's interpreter and prefix, with the default package
    directory, the wheel's build installs where that interpreter imports it unaided."""
    python = venv / "bin/python"
    run("cmake", "-S", SOURCE_DIR, "-B", build_dir, f"-DPython3_EXECUTABLE={python}",
        f"-DCMAKE_INSTALL_PREFIX={venv}", "-DCMAKE_INSTALL_LIBDIR=lib",
        "-DTARVEX_PYTHON_INSTALL_DIR=")
    run("cmake", "--build", build_dir, "--target", "_tarvex")
    manifest = []
    for component in ("Runtime", "Python"):
        run("cmake", "--install", build_dir, "--component", component)
        manifest += (build_dir / f"install_manifest_{component}.txt").read_text().split()
    site = site_packages(python)
    run(python, SOURCE_DIR / "tests/package/consumer.py", venv, version, cwd=work_dir)
    for path in manifest:
        os.remove(path)
    check_uninstalled(site, version)
    left = sorted(str(p) for p in (venv / "lib").glob("libtarvex*"))
    assert not left, f"left behind: {left}"


def check_debian_prefixes(work_dir):
    """For /usr and /usr/local the default package directory is one the system interpreter
    searches (Debian's dist-packages), without installing there."""
    script = work_dir / "site_dir.cmake"
    script.write_text(f'include("{SOURCE_DIR}/cmake/python_site_dir.cmake")\n'
                      f'tarvex_python_site_dir("{sys.executable}" "${{PREFIX}}" dir)\n'
                      'message("${dir}")\n')
    searched = {os.path.normpath(p) for p in sys.path if p}
    for prefix in ("/usr", "/usr/local"):
        result = subprocess.run(["cmake", f"-DPREFIX={prefix}", "-P", str(script)], check=True,
                                text=True, stderr=subprocess.PIPE).stderr.strip()
        directory = os.path.normpath(os.path.join(prefix, result))
        assert not os.path.isabs(result) and directory in searched, (
            f"{prefix}: {result} is not a directory {sys.executable} searches: {sorted(searched)}")
        print(f"under {prefix} the package installs to {directory}")


def main():
    work_dir = Path(tempfile.mkdtemp(prefix="tarvex-package-"))
    build_dir = work_dir / "cmake"
    run(sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-index",
        "--wheel-dir", work_dir / "dist", SOURCE_DIR,
        env=dict(ENV, TARVEX_CMAKE_BUILD_DIR=str(build_dir)))
    (wheel,) = (work_dir / "dist").glob("tarvex-*.whl")
    version = cached_value(build_dir, "CMAKE_PROJECT_VERSION")
    check_wheel_contents(wheel)
    venv = work_dir / "venv"
    run(sys.executable, "-m", "venv", "--system-site-packages", venv)
    check_wheel_in_venv(wheel, venv, work_dir, version)
    check_wheel_in_system_interpreter(wheel, work_dir, version)
    check_cmake_install_in_venv(build_dir, venv, work_dir, version)
    check_debian_prefixes(work_dir)
    shutil.rmtree(work_dir)  # kept when a check fails, to look at
    print("python package: ok")


if __name__ == "__main__":
    main()
