"""cmake --install: the package lands where the interpreter finds it and
finds the module installed beside it, under any prefix; xarray finds its
engine there through the metadata installed beside it."""

import os
import subprocess
import sys

import pytest


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """(prefix, environment whose PYTHONPATH is the installed package's folder only)."""
    prefix = tmp_path_factory.mktemp("install") / "prefix"
    subprocess.run([os.environ["GEOSPOT_CMAKE"], "--install", os.environ["GEOSPOT_BUILD_DIR"], "--prefix", str(prefix)],
                   check=True, capture_output=True)
    env = {k: v for k, v in os.environ.items() if k != "GEOSPOT_MODULE"}
    env["PYTHONPATH"] = str(prefix / os.environ["GEOSPOT_PYTHON_INSTALL_DIR"])
    return prefix, env


def run(script, env, *args):
    return subprocess.run([sys.executable, "-c", script, *args], cwd=os.path.dirname(env["PYTHONPATH"]), env=env,
                          check=True, capture_output=True, text=True).stdout.splitlines()


def test_the_installed_package_opens_images_with_the_module_installed_beside_it(installed, examples_dir):
    prefix, env = installed
    shown = run("import geospot, sys; image = geospot.open(sys.argv[1]); "
                "print(geospot.__file__); print(geospot.module_path()); print(image.read().shape)",
                env, str(examples_dir / "scene.bil"))
    assert shown[0].startswith(str(prefix)) and shown[1].startswith(str(prefix))
    assert os.path.isfile(shown[1])
    assert shown[2] == "(120, 160, 3)"


def test_xarray_finds_the_installed_engine(installed, examples_dir):
    pytest.importorskip("xarray", reason="xarray is missing (Debian: python3-xarray): the engine is not tested")
    prefix, env = installed
    shown = run("import importlib.metadata as m, sys, xarray; "
                "print(m.distribution('geospot').locate_file('geospot')); "
                "print(xarray.open_dataarray(sys.argv[1], engine='geospot').shape)",
                env, str(examples_dir / "scene.bil"))
    assert shown[0] == str(prefix / os.environ["GEOSPOT_PYTHON_INSTALL_DIR"] / "geospot")
    assert shown[1] == "(3, 120, 160)"
