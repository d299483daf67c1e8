#!/usr/bin/python3
"""Browser tests of the page: headless Chromium driven by WebDriver loads
the built page from file://, enters inputs by pasting and as files, and
checks the verdict, the explanation and the downloaded output file, which
must equal preservation_check's output (the end-to-end fixtures) byte for
byte.

  /usr/bin/python3 web_test.py --page build-web/preservation_check.html \
      [--screenshot build-web/page.png]

Debian's python3-selenium serves Debian's own /usr/bin/python3.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "e2e", "fixtures")
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
OPTIONS = argparse.Namespace(page=None, screenshot=None)

NOT_PRESERVING = "A,B\nA,C\n\nA->B\nB->C\n"
PRESERVING = "A,B\nB,C\n\nA->B\nB->C\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def start_browser(profile, downloads, language):
    """Headless Chromium whose user prefers language ("en-US", "hu")."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # No network at all: the page must need none.
    for flag in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--lang=" + language,
                 "--user-data-dir=" + profile, "--window-size=1000,1400"]:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {
        "intl.accept_languages": language,
        "download.default_directory": downloads,
        "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.profile = tempfile.mkdtemp()
        cls.downloads = tempfile.mkdtemp()
        cls.driver = start_browser(cls.profile, cls.downloads, "en-US")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.driver.get("file://" + os.path.abspath(OPTIONS.page))
        self.wait_checked()

    def find(self, id_):
        return self.driver.find_element(By.ID, id_)

    def wait_checked(self, timeout=60, status="Checked"):
        """Waits for the worker's answer to the last check."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.find("status").text.startswith(status) and \
                    self.find("check").is_enabled():
                return
            time.sleep(0.02)
        self.fail("no answer from the worker: " + self.find("status").text)

    def paste(self, text, windows=False, proofs=False, status="Checked"):
        # The text goes in as a user's paste would: set, then an input event.
        self.driver.execute_script(
            "const t = document.getElementById('input'); t.value = arguments[0];"
            "t.dispatchEvent(new Event('input'));", text)
        self.set_options(windows, proofs)
        self.driver.execute_script("document.getElementById('status').textContent = '';")
        self.find("check").click()
        self.wait_checked(status=status)

    def open_file(self, path, windows=False):
        self.set_options(windows, False)
        # Emptied first, so that choosing the same file again is a change.
        self.driver.execute_script("document.getElementById('status').textContent = '';"
                                   "document.getElementById('file').value = '';")
        self.find("file").send_keys(os.path.abspath(path))
        self.wait_checked()

    def set_options(self, windows, proofs):
        mode = self.driver.find_element(
            By.CSS_SELECTOR, "input[name=mode][value=%s]" % ("windows" if windows else "linux"))
        if not mode.is_selected():
            mode.click()
            self.wait_checked()
        if self.find("proofs").is_selected() != proofs:
            self.find("proofs").click()
            self.wait_checked()

    def download(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.find("download").click()
        target = os.path.join(self.downloads, "output.txt")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if os.path.exists(target) and not any(
                    n.endswith(".crdownload") for n in os.listdir(self.downloads)):
                return read(target)
            time.sleep(0.05)
        self.fail("no download: %s" % os.listdir(self.downloads))

    def verdict(self):
        return self.find("verdict").text

    def test_worked_examples_pasted(self):
        self.paste(PRESERVING)
        self.assertEqual(self.verdict(), "függőségőrző (dependency-preserving)")
        self.assertEqual(self.find("lost").text, "")
        self.paste(NOT_PRESERVING)
        self.assertEqual(self.verdict(), "nem függőségőrző (not dependency-preserving)")
        lost = self.find("lost").text
        for expected in ["line 5: {B} -> {C}", "Missing: {C}",
                         "Repair: add the component {B, C}."]:
            self.assertIn(expected, lost)
        cells = [c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#lost td")]
        self.assertEqual(cells, ["0", "0", "0", "1", "0", "1"])
        # The arrow never breaks after its hyphen.
        arrow = self.driver.find_element(By.CSS_SELECTOR, "#lost h3 .arrow")
        self.assertEqual((arrow.text, arrow.value_of_css_property("white-space")),
                         ("->", "nowrap"))
        self.assertEqual(self.download(),
                         b"A,B\nA,C\n\nA->B\nB->C\n\nnem f\xfcgg\xf5s\xe9g\xf5rz\xf5\n")
        if OPTIONS.screenshot:
            self.driver.save_screenshot(OPTIONS.screenshot)

    def test_fixtures_as_files_download_the_tools_output_byte_for_byte(self):
        names = sorted(n[:-3] for n in os.listdir(FIXTURES) if n.endswith(".in"))
        for name in names:
            for windows in (False, True):
                if name.startswith("posix_" if windows else "windows_"):
                    continue
                source = read(os.path.join(FIXTURES, name + ".in"))
                if windows and b"\x1a" in source and not name.startswith("windows_"):
                    continue  # its Windows bytes are a windows_ fixture's
                with self.subTest(fixture=name, windows=windows):
                    self.open_file(os.path.join(FIXTURES, name + ".in"), windows)
                    expected = read(os.path.join(FIXTURES, name + ".out"))
                    if windows and not name.startswith("windows_"):
                        expected = expected.replace(b"\n", b"\r\n")
                    self.assertEqual(self.download(), expected)
                    preserving = not expected.rstrip(b"\r\n").endswith(
                        b"nem f\xfcgg\xf5s\xe9g\xf5rz\xf5")
                    self.assertEqual(self.verdict().startswith("függőségőrző"), preserving)

    def grade(self, exercise, answer, criteria=None):
        """Grades answer against exercise with the criteria ticked (the
        page's default when None); returns the grade's text."""
        self.driver.execute_script(
            "document.getElementById('exercise').value = arguments[0];"
            "document.getElementById('answer').value = arguments[1];"
            "document.getElementById('grade-result').replaceChildren();",
            exercise, answer)
        if criteria is not None:
            for box in self.driver.find_elements(By.CSS_SELECTOR, "input[name=criterion]"):
                if box.is_selected() != (box.get_attribute("value") in criteria):
                    box.click()
        self.find("grade").click()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            text = self.find("grade-result").text
            if text and self.find("grade").is_enabled():
                return text
            time.sleep(0.02)
        self.fail("no grade from the worker")

    def test_the_page_grades_an_answer_under_the_exercises_dependencies(self):
        exercise = "A,B,C,D\n\nA->B\nB->C\nC->D\n"
        # Typed as students type: blanks after commas, braces.
        good = self.grade(exercise, "{A, B}\nB, C\nC,D\n")
        self.assertIn("Answer answer (passes)", good)
        self.assertIn("Holds: names, lossless, preserving, 3nf.", good)
        # The answer's own (wrong) dependency does not judge it: F does.
        wrong = self.grade(exercise, "A,B\nA,C,D\n\nA->C\n", ["lossless", "preserving"])
        self.assertIn("Answer answer (fails)", wrong)
        self.assertIn("preserving: fails", wrong)
        self.assertIn("{B} -> {C}", wrong)
        # Nothing passes vacuously.
        empty = self.grade(exercise, "", ["3nf"])
        self.assertIn("The answer has no components, so it meets no criterion.", empty)

    def test_an_exercise_with_warnings_is_graded_and_no_stale_grade_stays(self):
        # Each kind of warning an exercise can have, heading the grade.
        exercises = {
            "letters_as_names": "A,B,C\n\nAB->C\n",
            "multivalued_arrow": "A,B,C\n\nA->>B\n",
            "unknown_name": "A,B\n\nA->Q\n",
            "contained_component": "A,B,C\nA,B\n\nA->B\n",
            "trivial_dependency": "A,B,C\n\nA,B->A\n",
            "blank_edge": "A,B,C\n\nA -> B\n",
            "repeated_dependency": "A,B,C\n\nA->B\nA->B\n",
            "no_hyphen": "A,B,C\n\nA\n",
            "comment_line": "A,B,C\n\n# F\nA->B\n",
        }
        for kind, exercise in exercises.items():
            with self.subTest(kind=kind):
                text = self.grade(exercise, "A,B\nB,C\n", ["lossless"])
                self.assertIn("Answer answer", text)
                self.assertIn("warning", text)
                self.assertNotIn("failed", self.find("status").text)
        # A grade whose run fails in the worker leaves no earlier grade,
        # and the button can grade again.
        self.grade("A,B,C\n\nA->B\n", "A,B\nA,C\n", ["lossless"])
        # The worker dies as the grade runs (out of memory, say).
        self.driver.execute_script("""
            const post = Worker.prototype.postMessage;
            Worker.prototype.postMessage = function (message) {
              Worker.prototype.postMessage = post;
              this.onerror({ message: "stopped", preventDefault() {} });
            };""")
        self.find("grade").click()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and "failed" not in self.find("status").text:
            time.sleep(0.02)
        self.assertIn("failed", self.find("status").text)
        self.assertEqual(self.find("grade-result").text, "")
        self.assertTrue(self.find("grade").is_enabled())
        again = self.grade("A,B,C\n\nA->B\n", "A,B\nA,C\n", ["lossless"])
        self.assertIn("Answer answer (passes)", again)

    def test_the_test_round_by_round_on_request(self):
        self.find("trace").click()
        self.wait_checked()
        self.paste(read(os.path.join(EXAMPLES, "trace.txt")).decode())
        lost = self.find("lost").text
        for expected in ["round 1: component {C, D} (line 3) adds {C}",
                         "round 4: no component adds anything",
                         "The result, {A, B, C, D}, does not hold {E}."]:
            self.assertIn(expected, lost)
        self.find("trace").click()
        self.wait_checked()
        self.assertNotIn("round 1:", self.find("lost").text)

    def test_warnings_are_marked_on_their_lines(self):
        self.paste("A,B\n\nA -> B\n")
        items = self.driver.find_elements(By.CSS_SELECTOR, "#warnings li.warning")
        kinds = [(i.get_attribute("data-line"), i.get_attribute("data-kind")) for i in items]
        # The last says how --reading=forgiving would read the line.
        self.assertEqual(kinds, [("3", "blank_edge"), ("3", "unknown_name"),
                                 ("3", "forgiving_reading")])
        self.assertIn('line 3: "A -> B"', items[0].text)
        self.paste(PRESERVING)
        self.assertEqual(self.find("warnings").text, "")

    def test_proofs_on_request(self):
        self.paste(read(os.path.join(EXAMPLES, "transitive.txt")).decode(), proofs=True)
        proofs = self.find("proofs-list").text
        self.assertIn("line 8: {A} -> {D}", proofs)
        self.assertIn("in component {C, D} (line 3): from {C} follows {D}", proofs)

    def test_join_keys_and_normal_forms(self):
        self.paste(read(os.path.join(EXAMPLES, "ullman.txt")).decode(), proofs=True)
        join = self.find("join").text
        self.assertIn("The join is lossless.", join)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#join .fails"), [])
        self.assertIn("rows 3 and 5 agree on {C, E}, so by {C, E} -> {A} (line 11) they "
                      "agree on {A}", join)
        components = self.find("components").text
        self.assertIn("Keys: {C, E}, {D, E}.", components)
        self.assertIn("In 3NF, not in BCNF: {C} -> {D} holds in it", components)
        # A lossy join draws its final tableau, shared symbols and all.
        self.paste("A,B\nA,C\nD\n\nA->E\nE->D\n")
        self.assertIn("The join is lossy.", self.find("join").text)
        # Marked as a lost dependency is, whatever the verdict's colour.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR,
                                                       "#join .dependency.fails")), 1)
        cells = [c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#join td")]
        self.assertEqual(cells, ["a", "a", "b1", "b1", "b1",
                                 "a", "b2", "a", "b1", "b1",
                                 "b3", "b3", "b3", "a", "b3"])
        self.assertIn("Repair: add the component {A, B, C, D}: with it added, the chase "
                      "completes a row", self.find("join").text)

    def test_closure_cover_and_a_synthesis_that_loads_as_the_input(self):
        self.paste(read(os.path.join(EXAMPLES, "cover.txt")).decode())
        self.driver.execute_script("document.getElementById('closure').value = 'A';")
        for id_ in ("cover", "synthesize", "project", "decompose"):
            self.driver.execute_script("document.getElementById('status').textContent = '';")
            self.find(id_).click()
            self.wait_checked()
        self.assertIn("{C, D} -> {A}", self.find("projections").text)
        self.assertIn("line 6: {C, D} -> {E} is lost", self.find("decomposition").text)
        closures = self.find("closures").text
        self.assertIn("The closure of {A}", closures)
        self.assertIn("line 5: {A, B} -> {D} adds {D}", closures)
        cover = self.find("cover-part").text
        self.assertIn("{A} -> {B, D}", cover)
        self.assertIn("{E} -> {D} is redundant", cover)
        design = self.find("synthesis").find_element(By.CSS_SELECTOR, "pre.listing").text
        self.assertEqual(design.splitlines()[:4], ["A,B,D", "B,C", "C,D,E", "A,E"])
        # The design goes into the input and is checked: lossless and
        # dependency-preserving, as the synthesis says.
        self.driver.execute_script("document.getElementById('status').textContent = '';")
        self.find("synthesis").find_element(By.CSS_SELECTOR, "button.load").click()
        self.wait_checked()
        self.assertTrue(self.find("input").get_attribute("value").startswith("A,B,D\nB,C\n"))
        self.assertIn("Join: lossless.", self.find("summary").text)
        self.assertIn("dependency-preserving: every dependency", self.find("summary").text)
        # A name the input does not hold is said so, not computed.
        self.driver.execute_script("document.getElementById('status').textContent = '';"
                                   "const c = document.getElementById('closure');"
                                   "c.value = 'Q'; c.dispatchEvent(new Event('change'));")
        self.wait_checked()
        self.assertIn("Not computed: Q is in no component and no dependency.",
                      self.find("closures").text)
        for id_ in ("cover", "synthesize"):
            self.driver.execute_script("document.getElementById('status').textContent = '';")
            self.find(id_).click()
            self.wait_checked()
        self.driver.execute_script("document.getElementById('closure').value = '';")

    def test_multivalued_dependencies_and_4nf_on_request(self):
        self.paste(read(os.path.join(EXAMPLES, "multivalued.txt")).decode())
        self.assertIn("'->>' is the arrow of a multivalued dependency",
                      self.find("warnings").text)
        for id_ in ("mvd", "decompose_fourth"):
            self.driver.execute_script("document.getElementById('status').textContent = '';")
            self.find(id_).click()
            self.wait_checked()
        self.assertIn("Not in 4NF: {course} ->> {book} holds in it",
                      self.find("components").text)
        multivalued = self.find("multivalued").text
        self.assertIn("line 3: {course} ->> {teacher}", multivalued)
        self.assertIn("{book, teacher} -> {course} is lost", multivalued)
        for id_ in ("mvd", "decompose_fourth"):
            self.driver.execute_script("document.getElementById('status').textContent = '';")
            self.find(id_).click()
            self.wait_checked()
        self.assertEqual(self.find("multivalued").text, "")

    def test_the_report_copies_as_the_explainers_markdown_and_latex(self):
        # The golden reports of the same input, which has no warnings (the
        # only place the file's name shows).
        golden = os.path.join(HERE, "..", "golden")
        self.paste(read(os.path.join(EXAMPLES, "not_preserving.txt")).decode())
        for id_, name in (("copy-markdown", "not_preserving.md"),
                          ("copy-latex", "not_preserving.tex")):
            self.driver.execute_script("document.getElementById('formatted').value = '';")
            self.find(id_).click()
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and not self.find("formatted").get_attribute("value"):
                time.sleep(0.02)
            self.assertTrue(self.find("formatted").is_displayed())
            self.assertEqual(self.find("formatted").get_attribute("value"),
                             read(os.path.join(golden, name)).decode())
        # A new check takes the old text away.
        self.paste(PRESERVING)
        self.assertFalse(self.find("formatted").is_displayed())

    def test_summary_is_the_reports_own(self):
        self.paste("A,B\n\nA->B\n")
        self.assertEqual(self.find("summary").text,
                         "Read 1 component, 2 attributes and 1 dependency. Verdict: "
                         "dependency-preserving: every dependency is enforced by the "
                         "components. Join: lossless.")

    def test_a_failed_check_leaves_no_stale_answer(self):
        self.paste(NOT_PRESERVING)
        self.assertTrue(self.verdict().startswith("nem"))
        # The next request reaches the worker without its bytes, so the run
        # fails there.
        self.driver.execute_script("""
            const post = Worker.prototype.postMessage;
            Worker.prototype.postMessage = function (message) {
              Worker.prototype.postMessage = post;
              post.call(this, Object.assign({}, message, { bytes: null }));
            };""")
        self.driver.execute_script(
            "const t = document.getElementById('input'); t.value = arguments[0];"
            "t.dispatchEvent(new Event('input'));", PRESERVING)
        self.find("check").click()
        self.wait_checked(status="The check failed")
        self.assertFalse(self.find("result").is_displayed())
        self.assertEqual(self.find("lost").text, "")
        self.assertFalse(self.find("download").is_displayed())
        # A fresh worker takes the next check.
        self.paste(PRESERVING)
        self.assertTrue(self.verdict().startswith("függőségőrző"))

    def test_checks_never_overlap_and_the_latest_input_wins(self):
        self.driver.execute_script("""
            window.posted = 0;
            const post = Worker.prototype.postMessage;
            Worker.prototype.postMessage = function (message) {
              window.posted++;
              post.call(this, message);
            };
            const t = document.getElementById('input');
            t.value = arguments[0]; t.dispatchEvent(new Event('input'));
            document.getElementById('check').click();
            t.value = arguments[1]; t.dispatchEvent(new Event('input'));
            t.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true }));
            document.getElementById('proofs').click();
            document.getElementById('status').textContent = '';""",
            NOT_PRESERVING, PRESERVING)
        self.wait_checked()
        # One run, then one for the requests made during it.
        self.assertEqual(self.driver.execute_script("return window.posted"), 2)
        self.assertTrue(self.verdict().startswith("függőségőrző"))
        self.assertIn("line 4: {A} -> {B}", self.find("proofs-list").text)

    def write_temp(self, name, data):
        path = os.path.join(self.profile, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_a_large_report_shows_its_first_entries_and_counts_the_rest(self):
        # 3,000 lost dependencies, each reaching the rest of a chain.
        n = 3000
        lines = ["A%d,A%d" % (i, i + 1) for i in range(n)] + [""]
        lines += ["A%d->A%d" % (i, i + 1) for i in range(n)] + ["A%d->Q" % i for i in range(n)]
        data = ("\n".join(lines) + "\n").encode()
        self.open_file(self.write_temp("chain.txt", data))
        self.assertTrue(self.verdict().startswith("nem"))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#lost h3")), 100)
        self.assertIn("… and 2,900 more lost dependencies", self.find("lost").text)
        # More on demand, from the worker that made the report.
        self.driver.find_element(By.CSS_SELECTOR, "#lost button.more").click()
        deadline = time.monotonic() + 30
        while len(self.driver.find_elements(By.CSS_SELECTOR, "#lost h3")) < 200 and \
                time.monotonic() < deadline:
            time.sleep(0.05)
        headings = self.driver.find_elements(By.CSS_SELECTOR, "#lost h3")
        self.assertEqual(len(headings), 200)
        self.assertEqual(len(set(h.text for h in headings)), 200)
        self.assertIn("… and 2,800 more lost dependencies", self.find("lost").text)
        # The text area holds only the file's start; the download every byte.
        self.assertLess(len(self.find("input").get_attribute("value")), len(data))
        self.assertEqual(self.download(), data + b"\nnem f\xfcgg\xf5s\xe9g\xf5rz\xf5\n")

    def test_a_file_over_the_limit_is_refused_with_a_message(self):
        # A file read before goes with it: the check that follows checks
        # the emptied text area, not the earlier file.
        self.open_file(os.path.join(FIXTURES, "not_preserving.in"))
        path = os.path.join(self.profile, "huge.txt")
        with open(path, "wb") as f:
            f.truncate(64 * 1024 * 1024 + 1)
        self.find("file").send_keys(path)
        self.wait_checked(status="huge.txt has 67108865 bytes")
        self.assertIn("preservation_check", self.find("status").text)
        self.assertFalse(self.find("result").is_displayed())
        self.assertEqual(self.find("input").get_attribute("value"), "")
        self.find("check").click()
        self.wait_checked()
        self.assertEqual(self.download(), read(os.path.join(FIXTURES, "empty.out")))

    def test_cancel_stops_a_check_and_the_next_one_runs(self):
        # The next request reaches the worker only when allowed, so that the
        # check is still running when Cancel is pressed.
        self.driver.execute_script("""
            const post = Worker.prototype.postMessage;
            Worker.prototype.postMessage = function (message) {
              Worker.prototype.postMessage = post;
            };""")
        self.driver.execute_script(
            "const t = document.getElementById('input'); t.value = arguments[0];"
            "t.dispatchEvent(new Event('input'));", NOT_PRESERVING)
        self.find("check").click()
        self.assertTrue(self.find("cancel").is_displayed())
        self.find("cancel").click()
        self.wait_checked(status="Cancelled.")
        self.assertFalse(self.find("cancel").is_displayed())
        self.assertFalse(self.find("result").is_displayed())
        self.paste(PRESERVING)
        self.assertTrue(self.verdict().startswith("függőségőrző"))

    def choose_language(self, code, status):
        self.driver.execute_script("document.getElementById('status').textContent = '';")
        Select(self.find("language")).select_by_value(code)
        self.wait_checked(status=status)

    def test_the_language_switch_renders_the_report_in_hungarian_and_is_remembered(self):
        try:
            self.choose_language("hu", "Ellenőrizve")
            self.paste(NOT_PRESERVING, status="Ellenőrizve")
            self.assertEqual(self.driver.execute_script("return document.documentElement.lang"),
                             "hu")
            self.assertEqual(self.find("check").text, "Ellenőrzés")
            self.assertEqual(self.find("verdict-heading").text, "Ítélet")
            self.assertTrue(self.verdict().startswith("nem függőségőrző"))
            self.assertEqual(self.find("summary").text,
                             "Beolvasva: 2 komponens, 3 attribútum és 2 függőség. "
                             "Ítélet: nem függőségőrző: 2 függőség közül 1 elveszett. "
                             "Összekapcsolás: veszteségmentes.")
            lost = self.find("lost").text
            self.assertIn("Elveszett függőségek", lost)
            self.assertIn("5. sor: {B} -> {C}", lost)
            self.assertIn("Javítás: vegyük fel a következő komponenst: {B, C}.", lost)
            self.assertIn("Kulcsok és normálformák", self.find("components").text)
            # The choice outlives the page.
            self.driver.refresh()
            self.wait_checked(status="Ellenőrizve")
            self.assertEqual(self.find("language").get_attribute("value"), "hu")
            self.assertEqual(self.find("check").text, "Ellenőrzés")
            # The output file is the same in every language.
            self.paste(PRESERVING, status="Ellenőrizve")
            self.assertTrue(self.verdict().startswith("függőségőrző"))
            self.assertIn("Ítélet: függőségőrző: a komponensek minden függőséget "
                          "kikényszerítenek.", self.find("summary").text)
            hungarian = self.download()
            self.choose_language("en", "Checked")
            self.paste(PRESERVING)
            self.assertEqual(self.download(), hungarian)
            self.assertEqual(self.find("check").text, "Check")
        finally:
            self.driver.execute_script("localStorage.clear();")

    def test_usable_from_the_keyboard_and_labelled(self):
        for id_ in ["input", "file", "proofs"]:
            labels = self.driver.find_elements(By.CSS_SELECTOR, "label[for=%s]" % id_) or \
                self.driver.find_elements(By.XPATH, "//label[.//*[@id='%s']]" % id_)
            self.assertTrue(labels, id_)
        self.assertEqual(self.find("status").get_attribute("aria-live"), "polite")
        # Ctrl+Enter in the text area checks it.
        self.driver.execute_script(
            "const t = document.getElementById('input'); t.value = arguments[0];"
            "t.dispatchEvent(new Event('input'));"
            "document.getElementById('status').textContent = '';", PRESERVING)
        from selenium.webdriver.common.keys import Keys
        self.find("input").send_keys(Keys.CONTROL, Keys.ENTER)
        self.wait_checked()
        self.assertTrue(self.verdict().startswith("függőségőrző"))
        # A phone-sized window needs no horizontal scrolling.
        self.driver.set_window_size(380, 800)
        width = self.driver.execute_script("return document.documentElement.scrollWidth")
        self.assertLessEqual(width, 380)
        self.driver.set_window_size(1000, 1400)


class PreferredLanguageTest(unittest.TestCase):
    """A browser that prefers Hungarian gets the page in Hungarian."""

    def test_a_hungarian_browser_gets_the_page_in_hungarian(self):
        profile, downloads = tempfile.mkdtemp(), tempfile.mkdtemp()
        driver = start_browser(profile, downloads, "hu")
        try:
            driver.get("file://" + os.path.abspath(OPTIONS.page))
            deadline = time.monotonic() + 60
            status = driver.find_element(By.ID, "status")
            while time.monotonic() < deadline and not status.text.startswith("Ellenőrizve"):
                time.sleep(0.02)
            self.assertTrue(status.text.startswith("Ellenőrizve"), status.text)
            self.assertEqual(driver.find_element(By.ID, "language").get_attribute("value"), "hu")
            self.assertEqual(driver.title, "preservation_check: függőségőrző-e a felbontás?")
            self.assertIn("Javítás: vegyük fel a következő komponenst: {B, C}.",
                          driver.find_element(By.ID, "lost").text)
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
            shutil.rmtree(downloads, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--screenshot")
    args, rest = parser.parse_known_args()
    OPTIONS.page, OPTIONS.screenshot = args.page, args.screenshot
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
