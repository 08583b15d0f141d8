#!/usr/bin/python3
"""The checker as the page runs it, in Debian's headless Chromium and in its Firefox: the web build's
skitterdrift-check module compiles each block rewritten for WebGL 2, and a typo in a
block, or a missing #endglsl, is put at the same line of the file as the desktop's
skitterdrift-check puts it on Mesa.

  checker_test.py --checker SKITTERDRIFT_CHECK --typo-files WRITE_TYPO_FILES
                  [--renderer llvmpipe|swiftshader|firefox] [unittest arguments]

It shares page_test.py's options, skipping and exit codes.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import page_test  # noqa: E402

# The checker's lines: FILE:LINE:COLUMN: SEVERITY: MESSAGE [BLOCK], the column, the line
# or the block left out where there is none.
DIAGNOSTIC = re.compile(r"^(?P<file>[^:]+)(?::(?P<line>\d+))?(?::\d+)?: (?P<severity>error|warning): "
                        r"(?P<message>.*?)(?: \[(?P<block>[^\]]*)\])?$")

# A page of the checker's module alone, beside the build's own files.
CHECKER_PAGE = """<!doctype html><meta charset="utf-8"><title>checker</title>
<script src="skitterdrift-check.js"></script>"""

# Checks each file of the object it is called with in the page's module, in one
# context, and leaves what it printed in window.checkResults.
CHECK_IN_PAGE = """(files => {
window.checkResults = null;
const printed = [];
SkitterdriftCheck({canvas: document.createElement('canvas'), print: t => printed.push(t),
                   printErr: t => printed.push(t)}).then(checker => {
    const results = {};
    for (const name of Object.keys(files)) {
        printed.length = 0;
        checker.FS.writeFile('/Skitterdrift.glsl', files[name]);
        const code = checker.ccall('CheckShaderFile', 'number', ['string'], ['/Skitterdrift.glsl']);
        results[name] = [code, printed.slice()];
    }
    window.checkResults = results;
}, error => { window.checkResults = {error: String(error)}; });
return true;
})(%s)"""

checker = None  # the desktop's skitterdrift-check
typo_files = None  # the program that writes the broken copies


def read_lines(lines):
    """(line, block, message) of each of the checker's lines; a line in no such form fails."""
    read = []
    for line in lines:
        match = DIAGNOSTIC.match(line)
        if match is None:
            raise AssertionError("not one of the checker's lines: %r" % line)
        read.append((int(match["line"] or 0), match["block"] or "", match["message"]))
    return read


class CheckerLines(page_test.PageTestCase):
    """Every broken copy of the shipped file, on the desktop and in the page."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="skitterdrift-checker-")
        build = browser.web_build_folder()
        for name in ("skitterdrift-check.js", "skitterdrift-check.wasm"):
            os.symlink(os.path.join(build, name), os.path.join(cls.folder, name))
        with open(os.path.join(cls.folder, "index.html"), "w", encoding="utf-8") as page:
            page.write(CHECKER_PAGE)
        cls.files = os.path.join(cls.folder, "files")
        os.mkdir(cls.files)
        source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        subprocess.run([typo_files, os.path.join(source, "glsl", "Skitterdrift.glsl"), cls.files], check=True)
        cls.server, cls.page = cls.open_page("checker", cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.close_page(cls.server, cls.page)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def desktop(self, path):
        """The desktop checker's exit code and lines for the file, in a surfaceless context."""
        environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run([checker, "Skitterdrift.glsl"], cwd=os.path.dirname(path), env=environment,
                             capture_output=True, text=True, errors="replace")
        return run.returncode, run.stderr.splitlines()

    def test_each_problem_lands_on_the_same_line_as_on_the_desktop(self):
        names = sorted(os.listdir(self.files))
        self.assertIn("missing-end.glsl", names)
        self.assertIn("typo-in-vs1_SKD.glsl", names)
        self.assertIn("typo-in-fragmentShader_ColorOnly.glsl", names)
        texts = {}
        for name in names:
            with open(os.path.join(self.files, name), encoding="utf-8") as file:
                texts[name] = file.read()
        self.page.evaluate(CHECK_IN_PAGE % json.dumps(texts))
        self.check(self.page, self.page.await_condition(lambda: self.page.evaluate("window.checkResults") is not None,
                                                        "the checks in the page"), "the page did not check the files")
        results = self.page.evaluate("window.checkResults")
        self.assertNotIn("error", results, results)
        for name in names:
            with self.subTest(file=name):
                folder = os.path.join(self.folder, name + ".d")
                os.mkdir(folder)
                shutil.copy(os.path.join(self.files, name), os.path.join(folder, "Skitterdrift.glsl"))
                desktop_code, desktop_lines = self.desktop(os.path.join(folder, "Skitterdrift.glsl"))
                page_code, page_lines = results[name]
                self.assertEqual(desktop_code, page_code, "%s\n%s" % (desktop_lines, page_lines))
                desktop, page = read_lines(desktop_lines), read_lines(page_lines)
                self.assertTrue(desktop and page, "%s\n%s" % (desktop_lines, page_lines))
                if name == "missing-end.glsl":
                    # The loader's own words, the same on both.
                    self.assertEqual(desktop, page)
                    continue
                # The first line that names the typo, on both: the same line and block.
                first = [next((line, block) for line, block, message in lines if "undeclaredName" in message)
                         for lines in (desktop, page)]
                self.assertEqual(first[0], first[1], "%s\n%s" % (desktop_lines, page_lines))
                self.assertEqual(name, "typo-in-%s.glsl" % first[0][1])


def main():
    global checker, typo_files
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--typo-files", required=True)
    options, rest = parser.parse_known_args()
    checker, typo_files = options.checker, options.typo_files
    sys.argv = [sys.argv[0]] + rest
    return page_test.main()


if __name__ == "__main__":
    sys.exit(main())
