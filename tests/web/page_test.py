#!/usr/bin/python3
"""The web build's page in Debian's headless Chromium or its Firefox, judged as the
desktop end-to-end tests judge the program: the banner, the grid, the keys, the cursor,
the end, and a missing shader file.

  page_test.py [--renderer swiftshader|llvmpipe|firefox] [unittest arguments, e.g. a class name]

The page comes from the folder scripts/build-web makes (SKITTERDRIFT_WEB_BUILD, by
default build-web/ in the source tree). Without it the tests are skipped with exit code
77, unless SKITTERDRIFT_WEB_REQUIRED=1, as in scripts/run-tests, where its absence is a
failure. Debian's Python is named above, since Selenium and Pillow come as its packages.
"""

import argparse
import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SKIPPED = 77  # the exit code ctest is told means "skipped"

# Set from the command line.
renderer = "swiftshader"
pictures_folder = None  # where pictures for failure messages are saved

# The lines of the banner after the four driver lines, exactly as the program prints them.
HELP_LINES = browser.EXPECTED["helpLines"]
BANNER_LINES = 4 + len(HELP_LINES)

# The pointer rests here for the first picture; the alternative spot is where it goes
# and comes back from to let frames pass without changing the picture.
HOME = (120, 90)
AWAY = (160, 90)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "glsl", "Skitterdrift.glsl"),
          encoding="utf-8") as _file:
    SHIPPED_FIRST_LINE = _file.readline().rstrip("\n")  # the shader file's first line, as the editor shows it

OPENGL_ERROR = re.compile(r"OpenGL ERROR: GL_[A-Z_]+\.")

NO_SHADER_FILE = [
    "GlShaderMgr::LoadShaderSource: Failed to open shader source file Skitterdrift.glsl.",
    "GlShaderMgr::CompileShader: No shader with name 'vs1_SKD'.",
    "GlShaderMgr::CompileShader: No shader with name 'fragmentShader_ColorOnly'.",
]
LINK_FAILURE = "GlShaderMgr linking: Shader program link failed!"


class PageTestCase(unittest.TestCase):
    """Opens the page of a build folder in its own browser, served from 127.0.0.1."""

    @classmethod
    def open_page(cls, label, folder=None, isolated=False, **window):
        """A server of the folder (isolated: see browser.Server) and a page of it; window
        holds Page's window, scale, mobile and fonts, where the page needs other than the
        default."""
        server = browser.Server(folder or browser.web_build_folder(), isolated)
        try:
            page = browser.Page(server.url(), renderer, pictures_folder, "%s-%s" % (renderer, label), **window)
        except Exception:
            server.close()
            raise
        return server, page

    @staticmethod
    def close_page(server, page):
        page.close()
        server.close()

    def check(self, page, result, what):
        """Fails with the page's state when result is false or None; returns it."""
        if not result:
            self.fail("%s\n%s" % (what, page.describe()))
        return result

    def await_change_from(self, shown, what):
        """Waits for a picture of the class's page that differs from shown; returns it."""
        return self.check(self.page, self.page.await_picture(lambda p: not browser.same_picture(p, shown), what),
                          "no " + what)

    def await_running(self, page):
        """Waits until the program runs and its canvas has the keyboard focus."""
        self.check(page, page.await_condition(lambda: page.state() != "loading", "the program to start"),
                   "the program did not start")
        self.assertEqual("running", page.state(), page.describe())
        page.focus_canvas()

    def await_ended(self, page):
        """Waits until the page says that the program has ended, and checks that it
        draws no frame after that."""
        self.check(page, page.await_condition(lambda: page.state() == "ended", "the page to say the program ended"),
                   "the page did not say that the program ended")
        self.assertIn("ended", page.status_text(), page.describe())
        frames = len(page.frame_starts())
        time.sleep(1.5)  # three frames' time on a software renderer
        self.assertEqual(frames, len(page.frame_starts()), "frames drawn after the end\n" + page.describe())


class RunningProgram(PageTestCase):
    """One page for the program's main paths: the cases share it, and each begins from
    the paused initial grid, brought back with R."""

    @classmethod
    def setUpClass(cls):
        cls.server, cls.page = cls.open_page("running")
        cls.first = None  # the initial grid with the marker at home

    @classmethod
    def tearDownClass(cls):
        cls.close_page(cls.server, cls.page)

    def setUp(self):
        page = self.page
        if RunningProgram.first is None:
            self.await_running(page)
            self.check(page, page.await_picture(browser.shows_particles, "the particle grid"),
                       "the grid was never drawn")
            RunningProgram.first = self.check(page, page.point_at(*HOME), "the marker never came home")
        else:
            page.move_pointer(*HOME)
            page.key("r")
            self.check(page, page.await_picture(lambda p: browser.same_picture(p, self.first), "the first picture"),
                       "R did not bring back the first picture before the case")

    def tearDown(self):
        # No phase of a running program makes an OpenGL error.
        errors = [line for line in self.page.stdout() if "OpenGL ERROR" in line]
        self.assertEqual([], errors, self.page.describe())

    def require(self, ok, message):
        """Fails with message(), which may save pictures, only when ok is false."""
        if not ok:
            self.fail(message())

    def expect_holds(self, shown, what):
        """Lets at least two frames pass (the pointer goes away and comes back, and
        each position is awaited in a picture), and expects the picture drawn with the
        pointer back at home to equal shown."""
        self.check(self.page, self.page.point_at(*AWAY), "the marker did not move away")
        back = self.check(self.page, self.page.point_at(*HOME), "the marker did not come back")
        self.require(browser.same_picture(back, shown), lambda: "%s did not hold: %d pixels differ between %s and %s" % (
            what, browser.differing_pixels(back, shown), self.page.save_picture(shown, "before"),
            self.page.save_picture(back, "after")))

    def await_running_changes(self, count):
        """Expects the picture to change count times in a row, starting from the first one."""
        previous = self.first
        for change in range(1, count + 1):
            previous = self.await_change_from(previous, "change %d while running" % change)

    def test_banner_names_the_context_the_page_sees(self):
        context = self.page.context_strings()
        self.assertIsNotNone(context, "the page has no WebGL2 context")
        self.assertIn(self.page.driver_word, context["driver"], "the browser runs on another driver")
        out, err = self.page.output()
        self.assertEqual(BANNER_LINES, len(out), self.page.describe())
        self.assertEqual("Renderer: " + context["renderer"], out[0])
        self.assertRegex(out[1], r"^OpenGL version supported .*" + re.escape(context["version"]))
        self.assertRegex(out[2], r"^Supported GLSL version is .*" + re.escape(context["glsl"]) + r".*\.$")
        self.assertRegex(out[3], r"^Using GLEW version \d+\.\d+\.\d+\.$")
        self.assertEqual(HELP_LINES, out[4:])
        self.assertEqual([], err)
        # The page writes what the program prints to the browser's console as well,
        # where a console message is its text in quotes after where it comes from.
        console = "\n".join(self.page.console_messages())
        self.assertEqual([], [line for line in out if '"%s"' % line not in console], console)

    def test_grid_fills_the_canvas_as_the_page_shows_it(self):
        self.assertEqual((800, 600), self.first.size)
        self.require(browser.shows_particles(self.first), lambda: "only %.3f of the canvas covered in %s" % (
            browser.covered_fraction(self.first), self.page.save_picture(self.first, "first")))
        # The pictures the cases read from the canvas are those the browser shows.
        shown = self.page.canvas_screenshot()
        self.require(browser.same_picture(shown, self.first), lambda: "%d pixels differ between %s and the screenshot %s" % (
            browser.differing_pixels(shown, self.first), self.page.save_picture(self.first, "first"),
            self.page.save_picture(shown, "screenshot")))

    def test_paused_grid_holds_and_each_step_key_advances_it_once(self):
        self.expect_holds(self.first, "the paused initial grid")
        shown = self.first
        for key in ("s", "S"):  # S is typed with Shift
            self.page.key(key)
            stepped = self.await_change_from(shown, "change after " + key)
            self.expect_holds(stepped, "the picture after " + key)
            shown = stepped

    def test_space_runs_the_animation_and_space_again_pauses_it(self):
        self.page.key("space")
        self.await_running_changes(3)
        self.page.key("space")
        # The frame drawn once the pointer is back home comes after the pause.
        self.check(self.page, self.page.point_at(*AWAY), "the marker did not move away")
        paused = self.check(self.page, self.page.point_at(*HOME), "the marker did not come back")
        self.require(not browser.same_picture(paused, self.first),
                     lambda: "the particles never moved: " + self.page.save_picture(paused, "paused"))
        self.expect_holds(paused, "the picture after the second space")

    def test_reset_brings_back_the_first_picture_from_paused_and_from_running(self):
        self.page.key("s")
        self.await_change_from(self.first, "change after s")
        self.page.key("r")
        self.check(self.page, self.page.await_picture(lambda p: browser.same_picture(p, self.first), "the first picture after r"),
                   "r from paused did not bring back the first picture")

        self.page.key("space")
        self.await_running_changes(2)
        self.page.key("R")  # typed with Shift
        self.check(self.page, self.page.await_picture(lambda p: browser.same_picture(p, self.first), "the first picture after R"),
                   "R while running did not bring back the first picture")
        # Paused again, not running from the initial grid.
        self.expect_holds(self.first, "the reset grid")

    def test_particles_step_towards_the_cursor(self):
        # One step from rest: the particles near the cursor gain the most speed and are
        # drawn hot (orange to white); the far ones barely move.
        for quadrant, x, y in (("top left", 200, 150), ("bottom right", 600, 450)):
            with self.subTest(quadrant):
                resting = self.check(self.page, self.page.point_at(x, y), "the marker did not follow the pointer")
                self.require(browser.find_hot_pixels(resting)[0] == 0,
                             lambda: "hot pixels at rest in " + self.page.save_picture(resting, "resting"))
                self.page.key("s")
                stepped = self.await_change_from(resting, "change after s")
                count, hot_x, hot_y = browser.find_hot_pixels(stepped)
                self.require(count > 1000 and ((hot_x - x) ** 2 + (hot_y - y) ** 2) ** 0.5 < 10.0,
                             lambda: "%d hot pixels centred on %.1f, %.1f in %s" % (
                                 count, hot_x, hot_y, self.page.save_picture(stepped, "stepped")))
                self.page.key("r")
                self.check(self.page, self.page.await_picture(lambda p: browser.find_hot_pixels(p)[0] == 0,
                                                              "the grid at rest after r"), "r did not bring the grid to rest")


class Ending(PageTestCase):
    """X ends the program, and the page says so. Escape ends the page without its
    shader file (MissingShaderFile), so that each key costs one page load."""

    def test_x_ends_the_program(self):
        server, page = self.open_page("ending")
        try:
            self.await_running(page)
            self.check(page, page.await_picture(browser.shows_particles, "the particle grid"), "no grid")
            page.key("x")
            self.await_ended(page)
            out, err = page.output()
            self.assertEqual(HELP_LINES, out[4:], page.describe())
            self.assertEqual([], err, page.describe())
        finally:
            self.close_page(server, page)


class MissingShaderFile(PageTestCase):
    """The page served without its .data file, which holds the shader file: the shader
    library's messages on stderr, and a program that keeps running with an OpenGL error
    line for its failing calls, as the desktop program does without its shader file,
    until Escape ends it."""

    def test_is_reported_and_the_program_goes_on(self):
        folder = browser.copy_without_data(browser.web_build_folder())
        server, page = self.open_page("no-data", folder)
        try:
            self.await_running(page)
            # Frames keep coming, and they keep reporting errors: the count keeps growing.
            count = 0
            for _ in range(4):
                seen = count
                page.await_condition(lambda: len(page.stdout()) - BANNER_LINES > seen,
                                     "more lines after the banner than %d" % seen)
                count = len(page.stdout()) - BANNER_LINES
                self.assertGreater(count, seen, page.describe())
            out, err = page.output()
            self.assertEqual(HELP_LINES, out[4:BANNER_LINES], page.describe())
            self.assertEqual([], [line for line in out[BANNER_LINES:] if not OPENGL_ERROR.fullmatch(line)])
            self.assertIn("OpenGL ERROR: GL_INVALID_OPERATION.", out[BANNER_LINES:])
            # The page says first, among the program's errors, that it could not fetch
            # the file; then come the program's own lines, as on the desktop.
            self.assertIn(NO_SHADER_FILE[0], err, page.describe())
            start = err.index(NO_SHADER_FILE[0])
            self.assertEqual([], [line for line in err[:start] if ".data" not in line], page.describe())
            self.assertEqual(NO_SHADER_FILE, err[start:start + 3], page.describe())
            # Only the link check's report may follow.
            if len(err) > start + 3:
                self.assertEqual(LINK_FAILURE, err[start + 3], page.describe())

            page.key("Escape")
            self.await_ended(page)
        finally:
            self.close_page(server, page)
            shutil.rmtree(folder, ignore_errors=True)


def main():
    global renderer, pictures_folder
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--renderer", choices=sorted(browser.RENDERERS), default="swiftshader")
    parser.add_argument("--pictures", help="folder for the pictures failure messages point to")
    options, rest = parser.parse_known_args()
    renderer, pictures_folder = options.renderer, options.pictures

    browser.close_pages_on_termination()
    missing = browser.missing_from_build(browser.web_build_folder())
    if missing:
        if os.environ.get("SKITTERDRIFT_WEB_REQUIRED") == "1":
            print("FAILED: " + missing, file=sys.stderr)
            return 1
        print("SKIPPED: " + missing, file=sys.stderr)
        return SKIPPED
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
