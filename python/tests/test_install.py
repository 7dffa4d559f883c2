"""cmake --install: the package lands where the interpreter finds it and
finds the module installed beside it, under any prefix."""

import os
import subprocess
import sys


def test_the_installed_package_opens_images_with_the_module_installed_beside_it(tmp_path, examples_dir):
    prefix = tmp_path / "prefix"
    subprocess.run([os.environ["GEOSPOT_CMAKE"], "--install", os.environ["GEOSPOT_BUILD_DIR"], "--prefix", str(prefix)],
                   check=True, capture_output=True)
    env = {k: v for k, v in os.environ.items() if k != "GEOSPOT_MODULE"}
    env["PYTHONPATH"] = str(prefix / os.environ["GEOSPOT_PYTHON_INSTALL_DIR"])
    script = ("import geospot, sys; image = geospot.open(sys.argv[1]); "
              "print(geospot.__file__); print(geospot.module_path()); print(image.read().shape)")
    shown = subprocess.run([sys.executable, "-c", script, str(examples_dir / "scene.bil")], cwd=tmp_path, env=env,
                           check=True, capture_output=True, text=True).stdout.splitlines()
    assert shown[0].startswith(str(prefix)) and shown[1].startswith(str(prefix))
    assert os.path.isfile(shown[1])
    assert shown[2] == "(120, 160, 3)"
