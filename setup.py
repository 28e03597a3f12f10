"""Builds the Python module quorin through the project's CMake build (the target
quorin_python, without the windows and the tests) and puts the extension where setuptools
packs it. The version is the one of the top CMakeLists.txt. Called by pip; see pyproject.toml."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(Quorin VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        config = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_TESTING=OFF",
            "-DQUORIN_BUILD_UI=OFF",
            "-DQUORIN_BUILD_PYTHON=ON",
            # The interpreter pip runs under (a venv's too), so the module fits it.
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ccache") and "CMAKE_CXX_COMPILER_LAUNCHER" not in os.environ:
            config.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.run(config, check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "quorin_python", "-j", jobs], check=True)
        built = sorted((build / "python").glob("quorin*.so"))
        if not built:
            raise RuntimeError(f"the CMake build left no module quorin*.so in {build / 'python'}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    ext_modules=[Extension("quorin", sources=[])],
    packages=[],  # the module is the extension alone; the folders of C++ are no packages
    py_modules=[],
    cmdclass={"build_ext": CMakeBuild},
    # Not build/: that is the name of the developers' own CMake folder.
    options={"build": {"build_base": "build-pip"}},
    zip_safe=False,
)
