"""The tree keeps the layers, and the scan finds a toolkit use wherever one creeps in."""

import os
import pathlib
import shutil
import tempfile
import unittest

import layer_scan

SOURCE_ROOT = pathlib.Path(os.environ["KORVI_SOURCE_DIR"])


class TheTree(unittest.TestCase):
    def test_only_the_framework_names_the_toolkits(self):
        self.assertEqual(layer_scan.findings(SOURCE_ROOT), [])


class TheScan(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.root)

    def plant(self, relative, text):
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def test_planted_uses(self):
        # (file, text, found?)
        cases = [
            ("src/core/log.cpp", "#include <glib.h>\n", True),
            ("src/core/log.hpp", "  #  include <gio/gio.h>\n", True),
            ("src/main/shell.cpp", '#include "framework/gtk_window.hpp"\n', True),
            ("src/main/x.cpp", "#include <webkit2/webkit2.h>\n", True),
            ("src/signin/x.cpp", '#include "framework/glib_handles.hpp"\n', True),
            ("src/dorvan/x.cpp", "#include <libsoup/soup.h>\n", True),
            ("src/remote/x.hpp", "#include <glib-object.h>\n", True),
            ("config/x.hpp", "#include <gdk-pixbuf/gdk-pixbuf.h>\n", True),
            ("src/main/CMakeLists.txt", "korvi_library(x DEPS PkgConfig::GTK3)\n", True),
            ("src/core/CMakeLists.txt", "pkg_check_modules(G IMPORTED_TARGET glib-2.0)\n", True),
            ("config/extra.cmake", "target_link_libraries(x PRIVATE PkgConfig::WEBKIT)\n", True),
            ("shared-signin/src/shared_signin/dir.cpp", "#include <glib.h>\n", True),
            ("shared-signin/CMakeLists.txt", "target_link_libraries(x PkgConfig::GIO)\n", True),
            # What the layers allow.
            ("src/framework/gtk_app.cpp", "#include <gtk/gtk.h>\n", False),
            ("src/framework/CMakeLists.txt", "target_link_libraries(x PRIVATE PkgConfig::GTK3)\n",
             False),
            ("shared-signin/src/shared_signin/vault.cpp",
             '#include <libsecret/secret.h>\n#include "framework/glib_handles.hpp"\n', False),
            ("shared-signin/CMakeLists.txt", "target_link_libraries(x PRIVATE korvi_glib_handles)\n",
             False),
            ("tests/main/x_test.cpp", "#include <glib.h>\n", False),
            ("bench/x.c", "#include <gtk/gtk.h>\n", False),
            ("src/core/url.cpp", '#include "core/url_text.hpp"  // no toolkit here\n', False),
        ]
        for relative, text, expected in cases:
            with self.subTest(relative=relative, text=text):
                shutil.rmtree(self.root)
                self.root.mkdir()
                self.plant(relative, text)
                found = layer_scan.findings(self.root)
                self.assertEqual(bool(found), expected, found)
                if expected:
                    self.assertTrue(found[0].startswith(relative + ":1: "), found)


if __name__ == "__main__":
    unittest.main()
