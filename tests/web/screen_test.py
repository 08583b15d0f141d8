#!/usr/bin/python3
"""The web page on the screens it meets, in Debian's headless Chromium: an emulated
phone held upright and sideways (touch only, density 3), a desktop window at density 2,
and a narrow desktop window. What the page lays out, where the cursor marker lands and
how dense the picture is are read from screenshots, as a person would see them.

  screen_test.py [--renderer swiftshader|llvmpipe] [unittest arguments, e.g. a class name]

It shares page_test.py's options, skipping and exit codes.
"""

import os
import sys
import time

from PIL import ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import page_test  # noqa: E402

BUTTONS = ["Run/Pause", "Step", "Reset", "End"]
MIN_BUTTON_HEIGHT = 44  # CSS px: what a finger can hit
MARKER_SIDE = browser.EXPECTED["markerSide"]  # the cursor marker, in pixels of the backing store
NEAR = 2.0  # CSS px: how far the marker's centre may lie from the pointer or finger

# Where each button's middle is, in CSS px of the viewport, and its accessible name.
BUTTON_PLACES = """(() => Array.from(document.querySelectorAll('#controls button')).map(b => {
    const r = b.getBoundingClientRect();
    return [b.textContent, r.left + r.width / 2, r.top + r.height / 2];
}))()"""


# The "Edit the shaders" button's middle, and the editor's middle, in CSS px of the viewport.
EDIT_BUTTON = """(() => { const b = document.getElementById('edit'); b.scrollIntoView({block: 'nearest'});
    const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"""
EDITOR_MIDDLE = """(() => { const r = document.getElementById('editor').getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2]; })()"""
# The editor's drawn lines: text, top and bottom in CSS px of the viewport.
EDITOR_LINES = """Array.from(document.querySelectorAll('#editor .cm-line')).map(l => {
    const r = l.getBoundingClientRect(); return [l.textContent, r.top, r.bottom]; })"""
# The line with the cursor: its text, top and bottom in CSS px of the viewport.
CURSOR_LINE_BOX = """(() => { const l = document.querySelector('#editor .cm-activeLine');
    if (!l) return null; const r = l.getBoundingClientRect(); return [l.textContent, r.top, r.bottom]; })()"""


# ---- reading screenshots ------------------------------------------------------------

def _mask(picture, test):
    """A 1-bit mask of the pixels whose (r, g, b) pass the test, one channel at a time."""
    red, green, blue = picture.split()
    return test(red, green, blue)


def _at_least(channel, threshold):
    return channel.point(lambda v: 255 if v >= threshold else 0).convert("1")


def grid_box(screenshot):
    """The box (left, top, right, bottom; right and bottom exclusive) of the particle
    grid: its resting colours are blue to violet, with blue at least 30 above red and
    90 or more, which nothing else on the page is."""
    mask = _mask(screenshot, lambda r, g, b: ImageChops.logical_and(
        _at_least(ImageChops.subtract(b, r), 30), _at_least(b, 90)))
    return mask.getbbox()


def white_box(screenshot, box):
    """The box of the pure white pixels within box of the screenshot, in its
    coordinates, or None."""
    part = screenshot.crop(box)
    mask = _mask(part, lambda r, g, b: ImageChops.logical_and(
        ImageChops.logical_and(_at_least(r, 255), _at_least(g, 255)), _at_least(b, 255)))
    found = mask.getbbox()
    if found is None:
        return None
    return (found[0] + box[0], found[1] + box[1], found[2] + box[0], found[3] + box[1])


def white_runs(screenshot, y, left, right):
    """The runs of pure white pixels along row y from left to right, as (start, end)."""
    runs = []
    start = None
    for x in range(left, right):
        white = screenshot.getpixel((x, y)) == (255, 255, 255)
        if white and start is None:
            start = x
        elif not white and start is not None:
            runs.append((start, x))
            start = None
    if start is not None:
        runs.append((start, right))
    return runs


def button_height(screenshot, left, right, y):
    """The height of what stands on the page's background around row y, in the tallest
    of the columns from left to right: a button's face and border. A pixel of the
    label's smoothed edge may have the background's very colour, so a column through
    the label can stop short; the face's columns beside the label do not."""
    return max(_column_height(screenshot, x, y) for x in range(left, right))


BACKGROUND = (244, 244, 244)  # the page's


def _column_height(screenshot, x, y):
    top = y
    while top > 0 and screenshot.getpixel((x, top - 1)) != BACKGROUND:
        top -= 1
    return _column_bottom(screenshot, x, y) - top + 1


def _column_bottom(screenshot, x, y):
    """The last row of what stands on the page's background in column x from row y down."""
    bottom = y
    while bottom + 1 < screenshot.height and screenshot.getpixel((x, bottom + 1)) != BACKGROUND:
        bottom += 1
    return bottom


class ScreenTestCase(page_test.PageTestCase):
    """One page per class in a window or emulated device of its own."""

    window = (1400, 1100)
    scale = 1
    mobile = None
    fonts = None  # a font file whose folder alone the browser sees, or None for the system's fonts
    label = "screen"

    @classmethod
    def setUpClass(cls):
        cls.server, cls.page = cls.open_page(cls.label, window=cls.window, scale=cls.scale, mobile=cls.mobile,
                                             fonts=cls.fonts)
        cls.density = cls.mobile.scale if cls.mobile else cls.scale
        cls.first = None

    @classmethod
    def tearDownClass(cls):
        cls.close_page(cls.server, cls.page)

    def setUp(self):
        if type(self).first is None:
            page = self.page
            self.check(page, page.await_condition(lambda: page.state() != "loading", "the program to start"),
                       "the program did not start")
            self.assertEqual("running", page.state(), page.describe())
            type(self).first = self.check(page, page.await_picture(browser.shows_particles, "the particle grid"),
                                          "the grid was never drawn")

    def save(self, picture, what):
        return self.page.save_picture(picture, what)

    def await_screenshot(self, condition, what):
        """Screenshots until one meets the condition; returns it, or fails with the last."""
        last = []

        def meets():
            last[:] = [self.page.screenshot()]
            return condition(last[0])

        if not self.page.await_condition(meets, what):
            self.fail("no %s: %s\n%s" % (what, self.save(last[0], "last seen"), self.page.describe()))
        return last[0]

    def marker_near(self, x, y):
        """Waits for a screenshot with the cursor marker drawn around (x, y), in CSS px
        of the viewport, and returns the marker's box in device pixels. The marker is
        looked for in the grid, within reach of the pointer."""
        d = self.density
        reach = 4 * MARKER_SIDE * max(1, d)

        def box_of(shot):
            grid = grid_box(shot)
            if grid is None:
                return None
            area = (max(grid[0], int(x * d - reach)), max(grid[1], int(y * d - reach)),
                    min(grid[2], int(x * d + reach)), min(grid[3], int(y * d + reach)))
            if area[0] >= area[2] or area[1] >= area[3]:
                return None
            found = white_box(shot, area)
            if found is None:
                return None
            centre = ((found[0] + found[2] - 1) / 2 / d, (found[1] + found[3] - 1) / 2 / d)
            return found if abs(centre[0] - x) <= NEAR and abs(centre[1] - y) <= NEAR else None

        shot = self.await_screenshot(lambda s: box_of(s) is not None,
                                     "cursor marker within %g CSS px of %.1f, %.1f" % (NEAR, x, y))
        return box_of(shot), shot

    def expect_full_density_marker(self, marker, shot, where):
        """The marker is 7 device pixels a side: one pixel of the backing store is one
        pixel of the screen. Where the canvas starts at a fraction of a device pixel,
        as layouts of CSS px at density 3 place it, the browser blends its edge rows, and
        6 stay pure white. Drawn into a backing store of the CSS size and enlarged, the
        marker would be the density times as wide."""
        size = (marker[2] - marker[0], marker[3] - marker[1])
        self.assertTrue(all(MARKER_SIDE - 1 <= side <= MARKER_SIDE for side in size),
                        "the marker %s is %d x %d device pixels: %s" % (where, size[0], size[1], self.save(shot, "marker")))

    def expect_marker_follows_clicks(self, places, full_density=False):
        """Clicks the canvas at each place, fractions across the grid, and expects the
        marker under the pointer, at full density too if asked."""
        grid = grid_box(self.page.screenshot())
        for fx, fy in places:
            with self.subTest(fx=fx, fy=fy):
                x, y = self.canvas_point(grid, fx, fy)
                self.page.click_at(x, y)
                marker, shot = self.marker_near(x, y)
                if full_density:
                    self.expect_full_density_marker(marker, shot, "at %.0f, %.0f" % (x, y))

    def canvas_point(self, grid, fx, fy):
        """The point at fractions fx, fy across the grid's box, in CSS px of the viewport."""
        d = self.density
        return (grid[0] + fx * (grid[2] - grid[0])) / d, (grid[1] + fy * (grid[3] - grid[1])) / d

    def buttons(self):
        """Each button's text and its middle in CSS px of the viewport."""
        return self.page.evaluate(BUTTON_PLACES)

    def tap_button(self, word):
        for text, x, y in self.buttons():
            if text.startswith(word):
                self.page.tap(x, y)
                return
        self.fail("no button %s among %s" % (word, self.buttons()))

    def frames_pass(self, count=2):
        """Waits until count more frames have begun."""
        seen = len(self.page.frame_starts())
        self.check(self.page, self.page.await_condition(lambda: len(self.page.frame_starts()) >= seen + count,
                                                        "%d more frames" % count), "no frames came")

    def expect_holds(self, shown, what):
        self.frames_pass()
        now = self.page.picture()
        self.assertTrue(browser.same_picture(now, shown), "%s did not hold: %s, then %s" % (
            what, self.save(shown, "before"), self.save(now, "after")))

    def expect_fits(self, shot):
        """The grid spans a 4:3 box inside the viewport, with the four buttons in a row
        right below it, each at least 44 CSS px high; the page does not scroll
        sideways. Returns the grid's box."""
        d = self.density
        grid = grid_box(shot)
        self.assertIsNotNone(grid, "no grid in " + self.save(shot, "layout"))
        width, height = grid[2] - grid[0], grid[3] - grid[1]
        self.assertAlmostEqual(4 / 3, width / height, delta=0.02, msg="a grid of %d x %d: %s" % (
            width, height, self.save(shot, "layout")))
        self.assertLessEqual(grid[2], shot.width, self.save(shot, "layout"))
        # The buttons' white faces, in the row through their middles.
        band_top = grid[3]
        band = shot.crop((0, band_top, shot.width, min(shot.height, band_top + int(60 * d))))
        rows = [(len([x for x in range(0, band.width, max(1, int(d))) if band.getpixel((x, y)) == (255, 255, 255)]), y)
                for y in range(band.height)]
        widest, middle = max(rows)
        self.assertGreater(widest, 0, "no buttons below the grid: " + self.save(shot, "layout"))
        runs = [run for run in white_runs(shot, band_top + middle, 0, shot.width) if run[1] - run[0] >= 20 * d]
        self.assertEqual(len(BUTTONS), len(runs), "buttons below the grid at %s: %s" % (
            runs, self.save(shot, "layout")))
        for start, end in runs:
            height = button_height(shot, start, end, band_top + middle)
            self.assertGreaterEqual(height, MIN_BUTTON_HEIGHT * d, "a button %d device pixels high: %s" % (
                height, self.save(shot, "layout")))
            self.assertLessEqual(end, shot.width, self.save(shot, "layout"))
            # Its border closes above the screen's last row, with the background below.
            bottom = max(_column_bottom(shot, x, band_top + middle) for x in range(start, end))
            self.assertLess(bottom, shot.height - 1, "a button runs off the bottom of the screen: " +
                            self.save(shot, "layout"))
        # Nothing lies right of the viewport: scrolled sideways, the page stays put.
        self.page.evaluate("window.scrollTo(400, window.scrollY)")
        moved = grid_box(self.page.screenshot())
        self.page.evaluate("window.scrollTo(0, window.scrollY)")
        self.assertEqual(grid, moved, "the page scrolls sideways")
        return grid


class Phone(ScreenTestCase):
    """A phone held upright, 390 x 844 CSS px at density 3, touch only."""

    mobile = browser.Mobile(390, 844, 3)
    label = "phone"

    def test_a_canvas_spans_the_screen_at_4_3_with_the_buttons_below(self):
        shot = self.page.screenshot()
        self.assertEqual((390 * 3, 844 * 3), shot.size)
        grid = self.expect_fits(shot)
        self.assertEqual((0, shot.width), (grid[0], grid[2]), "the grid spans %s of %d: %s" % (
            grid, shot.width, self.save(shot, "layout")))

    def test_b_buttons_act_as_the_keys_and_leave_the_focus_where_keys_act(self):
        self.tap_button("Step")
        stepped = self.await_change_from(self.first, "change after Step")
        self.expect_holds(stepped, "the picture after Step")
        # The keys act after a tap: S steps once more.
        self.assertEqual("canvas", self.page.evaluate("document.activeElement.id"), self.page.describe())
        self.page.key("s")
        stepped = self.await_change_from(stepped, "change after s")
        self.expect_holds(stepped, "the picture after s")

        self.tap_button("Run/Pause")
        running = self.await_change_from(stepped, "change while running")
        self.await_change_from(running, "another change while running")
        self.tap_button("Run/Pause")
        self.frames_pass()
        self.expect_holds(self.page.picture(), "the picture after Run/Pause twice")

        self.tap_button("Reset")
        self.check(self.page, self.page.await_picture(lambda p: browser.same_picture(p, self.first), "the first picture"),
                   "Reset did not bring back the first picture")
        errors = [line for line in self.page.stdout() if "OpenGL ERROR" in line]
        self.assertEqual([], errors, self.page.describe())

    def test_c_a_drag_steers_the_cursor_all_the_way_and_the_page_stays(self):
        before = self.page.screenshot()
        grid = grid_box(before)
        # Mostly upwards first, the way that would scroll the page if it could.
        path = [self.canvas_point(grid, 0.3, 0.85 - 0.1 * k) for k in range(6)]
        path += [self.canvas_point(grid, 0.3 + 0.08 * k, 0.35) for k in range(1, 6)]
        self.page.touch_drag(path)
        marker, shot = self.marker_near(*path[-1])
        self.expect_full_density_marker(marker, shot, "after a drag")
        self.assertEqual(grid, grid_box(shot), "the page moved under the finger: %s, then %s" % (
            self.save(before, "before the drag"), self.save(shot, "after the drag")))

    def test_d_end_ends_the_program(self):
        self.tap_button("End")
        self.await_ended(self.page)
        self.assertIn("exit code 0", self.page.status_text())


class PhoneSideways(ScreenTestCase):
    """The same phone held sideways: 844 x 390 CSS px, where the height is short and
    the title and the buttons take what their fonts make them. Run with a font set of
    its own, a subclass below."""

    mobile = browser.Mobile(844, 390, 3)
    label = "phone-sideways"

    def test_whole_canvas_and_buttons_show_and_a_tap_steers(self):
        shot = self.page.screenshot()
        grid = self.expect_fits(shot)
        self.assertGreaterEqual(grid[1], 0)
        # The buttons' bottom, too, lies inside the screen: expect_fits found them there.
        x, y = self.canvas_point(grid, 0.7, 0.25)
        self.page.tap(x, y)
        marker, shot = self.marker_near(x, y)
        self.expect_full_density_marker(marker, shot, "after a tap")


class PhoneEditor(ScreenTestCase):
    """The upright phone with the editor open: the whole canvas and the editor's first
    lines share the screen; with the on-screen keyboard up, which shrinks the page as
    the page's viewport asks (interactive-widget=resizes-content), the line being typed
    stays on the screen."""

    mobile = browser.Mobile(390, 844, 3)
    label = "phone-editor"
    keyboard = 330  # CSS px of the screen that an on-screen keyboard takes

    def test_canvas_and_editor_share_the_screen_and_the_keyboard_leaves_the_typed_line(self):
        page = self.page
        edit = page.evaluate(EDIT_BUTTON)
        page.tap(*edit)
        lines = page.await_condition(lambda: page.evaluate(EDITOR_LINES), "the editor's lines")
        self.assertTrue(lines, "the editor did not open\n" + page.describe())
        shot = page.screenshot()
        # The canvas, whole, across the screen; the editor's syntax colours would pass
        # for the grid's, so the grid is looked for where the page has the canvas.
        left, top, width, height = page.evaluate(browser.CANVAS_BOX)[:4]
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(top + height, 844)
        area = tuple(round(v * 3) for v in (left, top, left + width, top + height))
        grid = grid_box(shot.crop(area))
        # At density 3 the canvas may start and end at a fraction of a device pixel,
        # whose rows the browser blends.
        self.assertEqual((0, shot.width), (grid[0], grid[2]), self.save(shot, "editor open"))
        self.assertLessEqual(grid[1], 1, self.save(shot, "editor open"))
        self.assertGreaterEqual(grid[3], area[3] - area[1] - 2, self.save(shot, "editor open"))
        # The editor's first lines lie below the canvas and above the screen's bottom.
        first = page.evaluate(EDITOR_LINES)[:3]
        self.assertEqual(page_test.SHIPPED_FIRST_LINE, first[0][0], first)
        for text, line_top, line_bottom in first:
            self.assertGreater(line_top, top + height, first)
            self.assertLessEqual(line_bottom, 844, first)

        # Typing at the editor's end, with the keyboard up.
        page.tap(*page.evaluate(EDITOR_MIDDLE))
        page.cdp("Emulation.setDeviceMetricsOverride", {"width": 390, "height": 844 - self.keyboard,
                                                        "deviceScaleFactor": 3, "mobile": True})
        for _ in range(12):
            page.shortcut("Enter")
        page.type_text("typed here")
        # The editor scrolls the typed line into view at its next frame, which waits for
        # the program's; until then the line may still lie where the keyboard came up.
        seen = []

        def shown():
            seen.append(page.evaluate(CURSOR_LINE_BOX))
            cursor = seen[-1]
            return cursor and "typed here" in cursor[0] and cursor[1] >= 0 and cursor[2] <= 844 - self.keyboard

        self.assertTrue(page.await_condition(shown, "the typed line above the keyboard"),
                        "the typed line's text, top and bottom, last seen: %s" % seen[-3:])


class PhoneSidewaysDejaVu(PhoneSideways):
    """Sideways with DejaVu alone, the fonts of a bare Debian."""

    fonts = "DejaVuSans.ttf"
    label = "phone-sideways-dejavu"


class PhoneSidewaysLiberation(PhoneSideways):
    """Sideways with Liberation alone, whose title line is a pixel taller than
    DejaVu's at this size."""

    fonts = "LiberationSans-Regular.ttf"
    label = "phone-sideways-liberation"


class HighDensity(ScreenTestCase):
    """A desktop window of 1920 x 1080 CSS px at density 2, with a mouse."""

    window = (1920, 1080)
    scale = 2
    label = "density-2"

    def test_a_canvas_keeps_its_desktop_size_with_the_help_beside_it(self):
        shot = self.page.screenshot()
        grid = self.expect_fits(shot)
        self.assertEqual((1600, 1200), (grid[2] - grid[0], grid[3] - grid[1]), self.save(shot, "layout"))
        # The key help's dark text stands right of the canvas.
        beside = shot.crop((grid[2] + 20, grid[1], min(shot.width, grid[2] + 800), grid[3]))
        self.assertIsNotNone(_mask(beside, lambda r, g, b: _at_least(ImageChops.invert(r), 170)).getbbox(),
                             "no help beside the canvas: " + self.save(shot, "layout"))

    def test_b_marker_sits_under_the_pointer_at_full_density(self):
        self.expect_marker_follows_clicks(((0.1, 0.1), (0.5, 0.5), (0.9, 0.85)), full_density=True)

    def test_c_density_follows_a_move_to_another_screen(self):
        # The window on a screen of density 1: the backing store shrinks to the CSS size,
        # so the marker stays 7 pixels of that screen.
        self.page.cdp("Emulation.setDeviceMetricsOverride", {
            "width": self.window[0], "height": self.window[1], "deviceScaleFactor": 1, "mobile": False})
        type(self).density = 1
        try:
            shot = self.await_screenshot(lambda s: s.width == self.window[0], "a screenshot at density 1")
            grid = grid_box(shot)
            x, y = self.canvas_point(grid, 0.3, 0.6)
            self.page.click_at(x, y)
            marker, shot = self.marker_near(x, y)
            self.expect_full_density_marker(marker, shot, "at density 1")
        finally:
            self.page.cdp("Emulation.clearDeviceMetricsOverride", {})
            type(self).density = self.scale


class NarrowWindow(ScreenTestCase):
    """A desktop window 700 CSS px wide, narrower than the canvas's own 800, with a
    mouse and a keyboard: the page's keys, its accessibility tree and a lost context."""

    window = (700, 700)
    label = "narrow"

    def tearDown(self):
        errors = [line for line in self.page.stdout() if "OpenGL ERROR" in line]
        self.assertEqual([], errors, self.page.describe())

    def test_a_canvas_fits_and_the_output_shows_the_whole_banner(self):
        shot = self.page.screenshot()
        grid = self.expect_fits(shot)
        self.assertLess(grid[2] - grid[0], 700)
        # The panel needs no scrolling for the banner: its first line is in view.
        panel = self.page.evaluate("""(() => { const o = document.getElementById('output');
            return [o.scrollTop, o.scrollHeight, o.clientHeight, o.getBoundingClientRect().right]; })()""")
        self.assertEqual(0, panel[0], panel)
        self.assertLessEqual(panel[1], panel[2], panel)
        self.assertLessEqual(panel[3], 700, panel)

    def test_b_cursor_lands_under_the_pointer_on_the_scaled_canvas(self):
        self.expect_marker_follows_clicks(((0.05, 0.05), (0.5, 0.5), (0.95, 0.95)))

    def tab(self, shift=False):
        """Tab, or Shift+Tab, as the keyboard sends it."""
        event = {"key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9, "modifiers": 8 if shift else 0}
        self.page.cdp("Input.dispatchKeyEvent", dict(event, type="keyDown"))
        self.page.cdp("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def test_c_keys_act_as_a_pages_keys(self):
        page = self.page
        page.focus_canvas()
        home = self.check(page, page.point_at(*page_test.HOME), "the marker did not follow the pointer")
        before = grid_box(page.screenshot())
        page.key("space")
        running = self.await_change_from(home, "change after Space")
        self.await_change_from(running, "another change while running")
        page.key("space")
        self.assertEqual(before, grid_box(page.screenshot()), "Space scrolled the page")

        # Tab leaves the canvas for the buttons, and Shift+Tab comes back.
        active = "document.activeElement.id || document.activeElement.textContent"
        self.tab()
        self.assertTrue(page.evaluate(active).startswith("Run/Pause"), page.evaluate(active))
        self.tab()
        self.assertTrue(page.evaluate(active).startswith("Step"), page.evaluate(active))
        self.tab(shift=True)
        self.tab(shift=True)
        self.assertEqual("canvas", page.evaluate(active))

        # On a button Space presses that button, once; other keys act as on the canvas.
        page.key("r")
        self.check(page, page.await_picture(lambda p: browser.same_picture(p, home), "the first picture"),
                   "r did not reset")
        self.tab()
        page.key("space")
        running = self.await_change_from(home, "change after Space on Run/Pause")
        self.await_change_from(running, "another change after Space on Run/Pause")
        page.key("r")
        self.check(page, page.await_picture(lambda p: browser.same_picture(p, home), "the first picture"),
                   "r on a button did not reset")

        # With the focus elsewhere, keys do not act.
        page.evaluate("document.activeElement.blur(); 0")
        page.key("s")
        self.expect_holds(home, "the grid after s without the focus")

    def test_d_accessibility_tree_names_the_canvas_the_controls_and_the_live_status(self):
        nodes = self.page.cdp("Accessibility.getFullAXTree", {})["nodes"]

        def value(node, key):
            return (node.get(key) or {}).get("value")

        def properties(node):
            return {p["name"]: p["value"].get("value") for p in node.get("properties", [])}

        status = [n for n in nodes if value(n, "role") == "status"]
        self.assertEqual(1, len(status), [value(n, "role") for n in nodes])
        self.assertEqual("polite", properties(status[0]).get("live"), status[0])
        canvas = [n for n in nodes if value(n, "role") == "application"]
        self.assertEqual(1, len(canvas), canvas)
        self.assertIn("particles", value(canvas[0], "name"))
        self.assertTrue(properties(canvas[0]).get("focusable"), canvas[0])
        buttons = [value(n, "name") for n in nodes if value(n, "role") == "button"]
        for word in BUTTONS:
            self.assertEqual(1, len([name for name in buttons if word in name]), buttons)
        self.assertIn("which Skitterdrift needs", self.page.evaluate("document.getElementById('canvas').textContent"))

    def test_e_a_lost_context_is_said_and_the_program_stops_drawing(self):
        page = self.page
        page.evaluate("document.getElementById('canvas').getContext('webgl2')"
                      ".getExtension('WEBGL_lose_context').loseContext(); 0")
        self.check(page, page.await_condition(lambda: page.state() == "context-lost", "the page to say the context is lost"),
                   "the lost context was not said")
        self.assertEqual(["Reload the page"], page.evaluate(
            "Array.from(document.querySelectorAll('#status button')).map(b => b.textContent)"))
        lines = len(page.stdout())
        frames = len(page.frame_starts())
        time.sleep(2.0)  # four frames' time
        # The page answers, and nothing more is drawn or printed.
        self.assertEqual(frames, len(page.frame_starts()), page.describe())
        self.assertEqual(lines, len(page.stdout()), page.describe())


if __name__ == "__main__":
    sys.exit(page_test.main())
