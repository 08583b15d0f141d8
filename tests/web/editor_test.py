#!/usr/bin/python3
"""The shader file's editor in the page, in Debian's headless Chromium or its Firefox,
driven by real keys, pointer clicks and typed text, and judged by the canvas's pictures,
the checker's marks at their lines and the downloaded file: the keys that stay in the
editor, an edit that shows after Apply, typos marked at their lines as typed and on
Apply while the last run keeps drawing, the loader's words for a missing #endglsl, a
block name of HTML, the draft kept over reloads and not run again once it lost the
context, links of a file in a fresh profile and corrupt ones, the download, and 30
Applies within the browser's contexts and the page's memory.

  editor_test.py [--renderer llvmpipe|firefox] [unittest arguments, e.g. a class name]

It shares page_test.py's options, skipping and exit codes.
"""

import base64
import os
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import page_test  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
with open(os.path.join(SOURCE, "glsl", "Skitterdrift.glsl"), "rb") as _file:
    SHIPPED = _file.read()  # the shipped shader file, as the editor holds it untouched
SHIPPED_TEXT = SHIPPED.decode("utf-8")

# A known line of each block, and a typo in it that the checker finds there.
VERTEX_LINE = "    vertID = inVertID;"
FRAGMENT_LINE = "    fragColor = vec4(particleColor, 1.0);"
TYPOS = [("vs1_SKD", VERTEX_LINE, "    vertID = inVertIDx;"),
         ("fragmentShader_ColorOnly", FRAGMENT_LINE, "    fragColor = vec4(particleColorx, 1.0);")]
MAGENTA = (255, 0, 255)
MAGENTA_LINE = "    fragColor = vec4(1.0, 0.0, 1.0, 1.0);"
MAGENTA_TEXT = SHIPPED_TEXT.replace(FRAGMENT_LINE, MAGENTA_LINE)
HTML_NAME = "<img/src=x/onerror=alert(1)>"

# The editor's text as its lines show it, those it draws (the first ones, from the top).
SHOWN_LINES = "Array.from(document.querySelectorAll('#editor .cm-line')).map(l => l.textContent)"
PROBLEMS = "Array.from(document.querySelectorAll('#problems button')).map(b => b.textContent)"
# The line the cursor is on, as the gutter numbers it, and whether the checker's mark
# lies on that line.
CURSOR_LINE = """(() => {
const gutter = document.querySelector('#editor .cm-activeLineGutter');
const line = document.querySelector('#editor .cm-activeLine');
return [gutter ? Number(gutter.textContent) : 0, !!(line && line.querySelector('.cm-lintRange-error'))];
})()"""
# The middle of the element the selector picks, in CSS px of the viewport, scrolled into view.
MIDDLE = """(() => {
const element = document.querySelector(%r);
if (!element) return null;
element.scrollIntoView({block: 'nearest'});
const box = element.getBoundingClientRect();
return [box.left + box.width / 2, box.top + box.height / 2];
})()"""


def line_of(text):
    return SHIPPED_TEXT.split("\n").index(text) + 1


def go_to_line(page, line):
    """The cursor to the start of the line, by the editor's Go to line (Ctrl+Alt+G)."""
    page.shortcut("Control", "Alt", "g")
    page.await_condition(lambda: page.evaluate("document.activeElement.name === 'line'"), "the Go to line field")
    page.type_text(str(line))
    page.press("Enter")


def one_colour(colour):
    """The particles all drawn in colour: nearly the whole canvas, and nothing but
    colour and the black between them."""
    def test(picture):
        colours = picture.getcolors(1 << 16) or []
        covered = sum(count for count, value in colours if value == colour)
        others = sum(count for count, value in colours if value not in (colour, (0, 0, 0)))
        return covered >= 0.99 * picture.width * picture.height and others == 0
    return test


def link_of(text, version_text=SHIPPED):
    """A link fragment of the text, made as the page makes it: raw deflate with the
    dictionary, base64url."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, zdict=version_text)
    packed = packer.compress(text if isinstance(text, bytes) else text.encode("utf-8")) + packer.flush()
    return "#v1=" + base64.urlsafe_b64encode(packed).decode("ascii").rstrip("=")


class EditorTestCase(page_test.PageTestCase):
    """A page of its own per class, on the renderer; helpers for the editor."""

    label = "editor"
    isolated = False  # served cross-origin isolated (browser.Server)

    @classmethod
    def setUpClass(cls):
        cls.server, cls.page = cls.open_page(cls.label, isolated=cls.isolated)

    @classmethod
    def tearDownClass(cls):
        cls.close_page(cls.server, cls.page)

    def await_running(self, page=None):
        page = page or self.page
        self.check(page, page.await_condition(lambda: page.state() not in ("loading",), "the program to start"),
                   "the program did not start")
        self.assertEqual("running", page.state(), page.describe())

    def click(self, selector, page=None):
        page = page or self.page
        middle = self.check(page, page.evaluate(MIDDLE % selector), "no " + selector)
        page.click_at(*middle)

    def open_editor(self, page=None):
        page = page or self.page
        if page.evaluate("document.getElementById('editor-panel').hidden"):
            self.click("#edit", page)
        self.check(page, page.await_condition(lambda: page.evaluate(SHOWN_LINES), "the editor's lines"),
                   "the editor did not open")

    def retype_line(self, old, new, page=None):
        """Puts the cursor in the editor, goes to the shipped file's line old with the
        editor's Go to line (Ctrl+Alt+G), selects the line and types new over it. Few
        keys: each waits for the page's main thread, which a frame holds."""
        page = page or self.page
        self.click("#editor", page)
        go_to_line(page, line_of(old))
        page.shortcut("Shift", "End")
        page.type_text(new)

    def type_at_end(self, lines, page=None):
        """Types the lines at the end of the editor's text, each ended with Enter."""
        page = page or self.page
        self.click("#editor", page)
        page.shortcut("Control", "End")
        for line in lines:
            page.type_text(line)
            page.press("Enter")

    def problems(self):
        return self.page.evaluate(PROBLEMS)

    def await_problem(self, line, what):
        """Waits for a listed problem at the line; returns its text."""
        prefix = "Skitterdrift.glsl:%d:" % line
        found = self.page.await_condition(
            lambda: next((p for p in self.problems() if p.startswith(prefix)), None), what)
        return self.check(self.page, found, "%s: no problem at line %d among %s" % (what, line, self.problems()))

    def expect_cursor_on_marked_line(self, line, problem):
        """Chooses the problem in the list and expects the cursor on its line, which
        carries the checker's mark."""
        buttons = self.problems()
        index = buttons.index(problem) + 1
        self.click("#problems li:nth-child(%d) button" % index)
        at = self.page.await_condition(lambda: self.page.evaluate(CURSOR_LINE)[0] == line and
                                       self.page.evaluate(CURSOR_LINE), "the cursor at line %d" % line)
        self.check(self.page, at, "choosing %r left the cursor at %s" % (problem, self.page.evaluate(CURSOR_LINE)))
        self.assertTrue(at[1], "line %d carries no mark of the checker" % line)

    def await_frames(self, count=2):
        seen = len(self.page.frame_starts())
        self.check(self.page, self.page.await_condition(lambda: len(self.page.frame_starts()) >= seen + count,
                                                        "%d more frames" % count), "no frames came")


class Editing(EditorTestCase):
    """One page: the keys in the editor, an edit shown after Apply, typos and a missing
    #endglsl at their lines, a block name of HTML, a file opened and one refused, and a
    lost context given back. The cases run in order, each from the page the last one
    left."""

    label = "editing"

    def test_a_keys_typed_in_the_editor_do_what_an_editor_does_and_nothing_to_the_program(self):
        page = self.page
        self.await_running()
        page.focus_canvas()
        first = self.check(page, page.point_at(*page_test.HOME), "the marker never came home")
        self.open_editor()
        self.assertEqual(SHIPPED_TEXT.split("\n")[0], page.evaluate(SHOWN_LINES)[0])
        self.click("#editor")
        page.shortcut("Control", "Home")
        for key in ("space", "s", "r", "x"):
            page.key(key)
        for key in ("Backspace", "Tab", "Escape"):
            page.shortcut(key)
        # Backspace took the x, Tab indented the line by the editor's two spaces.
        self.assertEqual("   sr" + SHIPPED_TEXT.split("\n")[0], page.evaluate(SHOWN_LINES)[0])
        self.assertEqual("running", page.state(), page.describe())
        self.await_frames()
        self.assertTrue(browser.same_picture(first, page.picture()), "the picture changed with keys typed in the editor")

    def test_b_an_edit_that_paints_every_particle_one_colour_shows_after_ctrl_enter(self):
        page = self.page
        self.retype_line(FRAGMENT_LINE, MAGENTA_LINE)
        page.shortcut("Control", "Enter")
        self.check(page, page.await_picture(one_colour(MAGENTA), "every particle magenta"),
                   "the edit never showed on the canvas")
        self.assertEqual("running", page.state(), page.describe())
        self.assertEqual([], page.output()[1], page.describe())
        # The run reused what the page had downloaded: one request each.
        fetched = page.evaluate("performance.getEntriesByType('resource').map(e => e.name.split('/').pop())")
        for name in ("skitterdrift.wasm", "skitterdrift.data", "skitterdrift.js"):
            self.assertEqual(1, fetched.count(name), fetched)

    def test_c_a_typo_in_each_block_is_marked_at_its_line_as_typed_and_on_apply(self):
        page = self.page
        for block, line_text, typo in TYPOS:
            with self.subTest(block):
                line = line_of(line_text)
                shown = page.picture()
                page.evaluate("document.getElementById('canvas').dataset.run = 'before'; 0")
                self.retype_line(line_text, typo)
                problem = self.await_problem(line, "the check a second after typing")
                self.assertIn("error", problem)
                self.assertIn("[%s]" % block, problem)
                self.expect_cursor_on_marked_line(line, problem)
                self.click("#apply")
                self.check(page, page.await_condition(
                    lambda: not page.evaluate("document.getElementById('run-anyway').hidden"), "Run anyway"),
                    "Apply of a file with an error offered no Run anyway")
                self.await_problem(line, "the check on Apply")
                # The last good run draws on.
                self.await_frames()
                self.assertEqual("running", page.state(), page.describe())
                self.assertTrue(browser.same_picture(shown, page.picture()), "the running picture changed")
                self.assertEqual("before", page.evaluate("document.getElementById('canvas').dataset.run"),
                                 "the canvas is another run's")

    def test_d_a_missing_endglsl_gives_the_loaders_words_at_its_line(self):
        # The last line, "#endglsl", selected from the end and deleted.
        self.click("#editor")
        self.page.shortcut("Control", "End")
        self.page.shortcut("Shift", "ArrowUp")
        self.page.press("Backspace")
        cut = SHIPPED_TEXT[:SHIPPED_TEXT.rindex("#endglsl")]
        problem = self.await_problem(cut.count("\n") + 1, "the check of a file without its last #endglsl")
        self.assertIn("error: GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.", problem)

    def test_e_a_block_named_in_html_is_shown_as_text(self):
        page = self.page
        page.evaluate("window.alerts = 0; window.alert = () => { window.alerts += 1; }; 0")
        # The last #endglsl back, and two blocks of the same name after it.
        self.type_at_end(["#endglsl", "#beginglsl codeblock " + HTML_NAME, "#endglsl",
                          "#beginglsl codeblock " + HTML_NAME, "#endglsl"])
        self.click("#apply")
        problem = self.await_problem(SHIPPED_TEXT.count("\n") + 3, "the duplicated block name")
        self.assertIn(HTML_NAME, problem)
        self.click("#run-anyway")
        self.check(page, page.await_condition(lambda: any(HTML_NAME in line for line in page.output()[1]),
                                              "the program's own message"), "the program printed no message")
        self.assertEqual(0, page.evaluate("document.querySelectorAll('img').length + window.alerts"))


    def test_f_a_file_that_is_not_utf8_is_refused_and_a_text_file_opens(self):
        page = self.page
        folder = page.scratch
        refused = os.path.join(folder, "latin1.glsl")
        with open(refused, "wb") as file:
            file.write(SHIPPED.replace(b"Skitterdrift's", b"Skitterdrift\xe9s"))
        page.choose_file("#open", refused)
        self.check(page, page.await_condition(
            lambda: "not UTF-8 text" in page.evaluate("document.getElementById('editor-note').textContent"),
            "the refusal"), "a file that is not UTF-8 was not refused")
        opened = os.path.join(folder, "opened.glsl")
        with open(opened, "wb") as file:
            file.write(b"// opened from a file\n" + SHIPPED)
        page.choose_file("#open", opened)
        self.check(page, page.await_condition(
            lambda: page.evaluate(SHOWN_LINES)[:1] == ["// opened from a file"], "the opened file"),
            "the file did not open: %s" % page.evaluate(SHOWN_LINES)[:2])

    def test_g_a_restored_context_runs_the_program_again(self):
        page = self.page
        page.evaluate("window.lose = document.getElementById('canvas').getContext('webgl2')"
                      ".getExtension('WEBGL_lose_context'); window.lose.loseContext(); 0")
        self.check(page, page.await_condition(lambda: page.state() == "context-lost", "the lost context"),
                   "the lost context was not said")
        page.evaluate("window.lose.restoreContext(); 0")
        self.await_running()
        self.check(page, page.await_picture(browser.shows_particles, "the grid after the context came back"),
                   "the program did not run again")


class Drafts(EditorTestCase):
    """The draft over reloads: it comes back and runs; once its run lost the context it
    is offered, not run; Back to the original, undone, brings it back."""

    label = "drafts"

    def reload(self):
        self.page.goto(self.server.url("index.html?%d" % time.monotonic_ns()))
        self.await_running()

    def test_draft_comes_back_and_one_that_lost_the_context_is_not_run_by_itself(self):
        page = self.page
        self.await_running()
        self.open_editor()
        self.retype_line(FRAGMENT_LINE, MAGENTA_LINE)
        self.click("#apply")
        self.check(page, page.await_picture(one_colour(MAGENTA), "the draft's picture"), "the draft did not run")

        self.reload()
        self.check(page, page.await_picture(one_colour(MAGENTA), "the draft's picture after a reload"),
                   "the draft did not come back after a reload")

        page.evaluate("document.getElementById('canvas').getContext('webgl2')"
                      ".getExtension('WEBGL_lose_context').loseContext(); 0")
        self.check(page, page.await_condition(lambda: page.state() == "context-lost", "the lost context"),
                   "the lost context was not said")
        self.reload()
        self.check(page, page.await_picture(browser.shows_particles, "the original's grid"), "no grid")
        self.assertFalse(one_colour(MAGENTA)(page.picture()), "the draft that lost the context ran again")
        self.assertIn("lost the graphics context", page.evaluate("document.getElementById('file-note').textContent"))
        self.check(page, page.await_condition(lambda: page.evaluate(SHOWN_LINES), "the editor"), "no editor")
        self.assertEqual(MAGENTA_TEXT, page.evaluate("localStorage.getItem('skitterdrift.draft')"))

        # Back to the original forgets the draft; undone, the draft is back.
        self.click("#original")
        self.check(page, page.await_condition(
            lambda: page.evaluate("localStorage.getItem('skitterdrift.draft')") is None, "the draft forgotten"),
            "Back to the original kept the draft")
        self.click("#editor")
        page.shortcut("Control", "z")
        self.check(page, page.await_condition(
            lambda: page.evaluate("localStorage.getItem('skitterdrift.draft')") == MAGENTA_TEXT, "the draft back"),
            "undo did not bring the draft back")


class Links(EditorTestCase):
    """Copy link of an edit; the link in a fresh profile runs the file byte for byte and
    Download saves it so; a file of 1 MiB comes through its link; corrupt, truncated,
    unknown and oversized links open the original with their line and leave the draft
    alone."""

    label = "links"

    def test_a_link_round_trips_into_a_fresh_profile_and_bad_ones_open_the_original(self):
        page = self.page
        self.await_running()
        self.open_editor()
        self.retype_line(FRAGMENT_LINE, MAGENTA_LINE)
        self.click("#copy-link")
        link = self.check(page, page.await_condition(lambda: page.evaluate("document.getElementById('link').value"),
                                                     "the link"), "no link")
        self.assertLess(len(link), 200, link)
        self.assertTrue(link.startswith(self.server.url("index.html#v1=")), link)
        draft = page.evaluate("localStorage.getItem('skitterdrift.draft')")
        self.assertEqual(MAGENTA_TEXT, draft)

        # Another browser, a fresh profile, opens the link.
        server, other = self.open_page(self.label + "-fresh")
        try:
            other.goto(link)
            self.await_running(other)
            self.check(other, other.await_picture(one_colour(MAGENTA), "the linked file's picture"),
                       "the linked file did not run")
            self.assertIn("comes from the link", other.evaluate("document.getElementById('file-note').textContent"))
            self.open_editor(other)
            self.click("#download", other)
            self.assertEqual(MAGENTA_TEXT.encode("utf-8"), other.downloaded("Skitterdrift.glsl"))
        finally:
            self.close_page(server, other)

        # A file of 1 MiB, the shipped one with commentary after it, opens from its link
        # and downloads byte for byte.
        padding = "".join("commentary line %d, outside every block\n" % n for n in range(40000)).encode("ascii")
        large = (SHIPPED + padding)[:1024 * 1024]
        large = large[:large.rindex(b"\n") + 1] + b"x" * (1024 * 1024 - large.rindex(b"\n") - 1)
        page.goto(self.server.url("index.html?%d%s" % (time.monotonic_ns(), link_of(large))))
        self.await_running()
        self.assertIn("comes from the link", page.evaluate("document.getElementById('file-note').textContent"))
        self.open_editor()
        self.click("#download")
        self.assertEqual(large, page.downloaded("Skitterdrift.glsl"))
        os.remove(os.path.join(page.downloads, "Skitterdrift.glsl"))
        self.assertEqual(draft, page.evaluate("localStorage.getItem('skitterdrift.draft')"))

        good = link.split("#", 1)[1]
        bomb = link_of(b"\n" * (1024 * 1024 + 1))
        for what, fragment, words in (("corrupt", "#v1=" + good[3:][::-1], "damaged"),
                                      ("truncated", "#" + good[:len(good) // 2], "cut short"),
                                      ("of an unknown version", "#v9=" + good[3:], "does not know"),
                                      ("of over 1 MiB", bomb, "more than 1 MiB")):
            with self.subTest(what):
                page.goto(self.server.url("index.html?%d%s" % (time.monotonic_ns(), fragment)))
                self.await_running()
                note = page.evaluate("document.getElementById('file-note').textContent")
                self.assertIn(words, note)
                self.assertIn("original shader file runs", note)
                self.assertEqual(draft, page.evaluate("localStorage.getItem('skitterdrift.draft')"))
                if what == "corrupt":
                    # The original's colours, not the draft's, at the first frame.
                    self.check(page, page.await_picture(browser.shows_particles, "the original's grid"), "no grid")
                    self.assertFalse(one_colour(MAGENTA)(page.picture()))


class ThirtyApplies(EditorTestCase):
    """30 Applies in a row: each run on a context of its own, the last one's lost, so
    the browser never warns of too many, the page holds at most two (the run's and the
    checker's), and its memory stays within 10 % of its size after the first: the
    page's own, as Chromium measures it (the page is served cross-origin isolated for
    it); in Firefox, which has no such measure, its web content processes'."""

    label = "thirty-applies"
    isolated = True

    def test_thirty_applies_hold_the_contexts_and_the_memory(self):
        page = self.page
        self.await_running()
        self.page_measure = browser.RENDERERS[page_test.renderer][0] == "chromium"
        if self.page_measure:
            self.assertIsNotNone(page.page_memory(), "Chromium gave no measure of the page's own memory: "
                                 "crossOriginIsolated is %s" % page.evaluate("window.crossOriginIsolated"))
        else:
            self.assertGreater(self.memory(), 0, "Firefox has no web content process (\"tab\") to measure: %s"
                               % page.memory(by_kind=True))
        self.open_editor()
        for count in range(1, 31):
            frames = len(page.frame_starts())
            self.click("#apply")
            self.check(page, page.await_condition(lambda: page.state() == "running" and
                                                  len(page.frame_starts()) > frames, "apply %d to draw" % count),
                       "apply %d did not run" % count)
            self.assertLessEqual(page.live_contexts(), 2, "after apply %d" % count)
            if count == 1:
                # The run's memory grows over its first frames, the driver's among it,
                # and on a loaded machine for longer than a few frames: the size to hold
                # the later ones to is the one it settles at.
                self.await_frames(4)
                first = self.settled_memory()
        warnings = [m for m in page.console_messages() if "too many active webgl contexts" in m.lower() or
                    "exceeded 16 live webgl contexts" in m.lower()]
        self.assertEqual([], warnings)
        # The ended runs' iframes go at the garbage collector's next full collections:
        # Chromium is asked for them; Firefox, which takes no such request from a page
        # or its driver, makes them in its own time.
        seen = []

        self.await_frames(4)

        def within():
            self.collect_garbage()
            seen.append(self.memory())
            return seen[-1] <= first * 1.1

        self.assertTrue(page.await_condition(within, "the memory back within 10 %"),
                        "%s: %d KiB after the first apply, then %s KiB after the 30th (the browser's "
                        "processes then: %s)" % (self.memory_measured(), first, seen, page.memory(by_kind=True)))

    def memory(self):
        """The page's memory in KiB, by the measure that memory_measured() names. In
        Firefox, the proportional set size of its web content processes ("tab"), which
        hold the page, its iframes and their WebAssembly memories. The parent process,
        which draws WebGL with the driver for them, kept growing over the 30 runs on
        loaded hosts, as Chromium's GPU process did."""
        if self.page_measure:
            return self.page.page_memory()
        return self.page.memory(by_kind=True).get("tab", 0)

    def memory_measured(self):
        return "the page's own memory" if self.page_measure else "the memory of Firefox's web content processes"

    def settled_memory(self):
        """The memory once it holds still: after a full collection, readings some seconds
        apart until two in a row are within 3 % of each other."""
        page, readings = self.page, []

        def still():
            self.collect_garbage()
            readings.append(self.memory())
            return len(readings) >= 2 and abs(readings[-1] - readings[-2]) <= 0.03 * readings[-2]

        self.check(page, page.await_condition(still, "the memory to settle"),
                   "%s did not settle: %s KiB" % (self.memory_measured(), readings))
        return readings[-1]

    def collect_garbage(self):
        for _ in range(3):
            try:
                self.page.cdp("HeapProfiler.collectGarbage", {})
            except (self.page.backend.Error, RuntimeError):
                pass
            time.sleep(1.5)


if __name__ == "__main__":
    sys.exit(page_test.main())
