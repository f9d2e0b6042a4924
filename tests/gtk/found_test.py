"""Where the widget finds the control: the module in its folder below an installed library,
or, for a library with no module beside it, the class the user's registry names.
    found_test.py BUILD_DIR LIBDIR MODULEDIR FULL_MODULEDIR  (the install's folders)"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD, LIBDIR, MODULEDIR, FULL_MODULEDIR = sys.argv[1:5]
HERE = os.path.dirname(os.path.abspath(__file__))
INSTALLED_MODULE = os.path.join(FULL_MODULEDIR, "DuvuCtrl.so")

# Run in a process of its own: which module a player loaded, and how many properties it has.
PROBE = """
import gtkdisplay
from gi.repository import Duovue
player = Duovue.Player()
modules = {line.split()[-1] for line in open("/proc/self/maps") if line.endswith("DuvuCtrl.so\\n")}
print(*sorted(modules), sep="\\n")
print("left-file", player.find_property("left-file") is not None)
"""


def probe(environment):
    done = subprocess.run([sys.executable, "-c", PROBE], env=environment, cwd=HERE,
                          capture_output=True, text=True, timeout=120)
    return done.stdout.splitlines(), done.stderr


class WhereTheControlIsFound(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="duovue-found-")
        self.root = self.folder.name
        self.environment = dict(os.environ, PYTHONPATH=HERE, DUOVUE_TEST_FOLDERS="given")
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            self.environment[name] = os.path.join(self.root, name.lower())
            os.makedirs(self.environment[name])

    def tearDown(self):
        self.folder.cleanup()

    def test_an_install_loads_the_module_of_its_own_prefix(self):
        prefix = os.path.join(self.root, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       capture_output=True)
        libdir = os.path.join(prefix, LIBDIR)
        self.environment.update(GI_TYPELIB_PATH=os.path.join(libdir, "girepository-1.0"),
                                LD_LIBRARY_PATH=libdir)
        lines, errors = probe(self.environment)
        self.assertIn("left-file True", lines, errors)
        modules = [line for line in lines if line.endswith("DuvuCtrl.so")]
        self.assertEqual(modules, [os.path.realpath(os.path.join(
            prefix, MODULEDIR, "DuvuCtrl.so"))], errors)

    def test_a_library_alone_takes_the_class_the_registry_names(self):
        if os.path.exists(INSTALLED_MODULE):
            self.skipTest(f"{INSTALLED_MODULE} would be found first")
        alone = os.path.join(self.root, "alone")
        os.makedirs(alone)
        for name in os.listdir(os.path.join(BUILD, "bin")):
            if name.startswith("libduovue-gtk-1.0.so"):
                shutil.copy(os.path.join(BUILD, "bin", name), alone, follow_symlinks=False)
        self.environment.update(GI_TYPELIB_PATH=os.path.join(BUILD, "gir"), LD_LIBRARY_PATH=alone)
        # Nothing registered: the widget says so and has no control's properties.
        lines, errors = probe(self.environment)
        self.assertIn("left-file False", lines)
        self.assertIn("the control is not found", errors)
        subprocess.run([os.path.join(BUILD, "bin", "duvureg"),
                        os.path.join(BUILD, "bin", "DuvuCtrl.so")], env=self.environment,
                       check=True, capture_output=True)
        lines, errors = probe(self.environment)
        self.assertIn("left-file True", lines, errors)
        self.assertIn(os.path.realpath(os.path.join(BUILD, "bin", "DuvuCtrl.so")), lines)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
