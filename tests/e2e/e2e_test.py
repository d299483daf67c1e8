#!/usr/bin/env python3
"""End-to-end tests: run the built tool on files and compare the whole output
file byte for byte, the exit status and stderr.

  e2e_test.py --tool build/preservation_check
  e2e_test.py --tool build-windows/preservation_check.exe --wrapper wine \
      --platform windows

Fixtures are pairs NAME.in / NAME.out in fixtures/, where NAME.out is the
output on POSIX systems. On Windows every line end of the output is CR LF, so
the expected bytes are NAME.out with each LF turned into CR LF. Fixtures named
posix_* run only on POSIX systems, and windows_* only on Windows, where they
hold the Windows bytes themselves.
"""

import argparse
import csv
import io
import json
import os
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import wrapped_run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

VERDICT = b"f\xfcgg\xf5s\xe9g\xf5rz\xf5"
USAGE = b"usage: preservation_check INPUT OUTPUT\n"

OPTIONS = argparse.Namespace(tool=None, explainer=None, grader=None, discover=None,
                             wrapper=[], platform="posix")


def windows():
    return OPTIONS.platform == "windows"


def line_ends(data):
    """Turns POSIX output bytes into the platform's."""
    return data.replace(b"\n", b"\r\n") if windows() else data


def posix_only(reason):
    """Skips a test on Windows; decided when the test runs, after the
    command line has set the platform."""
    def decorate(test):
        def run(self):
            if windows():
                self.skipTest(reason)
            test(self)
        run.__name__ = test.__name__
        return run
    return decorate


class Run:
    """One finished run of the tool."""

    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


def command(args, program=None):
    return OPTIONS.wrapper + [program or OPTIONS.tool] + list(args)


def environment(language=None):
    """The environment of a run: the process's own, with no language chosen
    unless language (variables to set) says so."""
    env = dict(os.environ)
    for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"):
        env.pop(name, None)
    # File names are UTF-8 here; Wine converts them to the wide names that
    # Windows programs see only under a UTF-8 locale.
    env["LC_ALL"] = "C.UTF-8"
    if language is not None:
        env.pop("LC_ALL")
        env.update(language)
    return env


def run_tool(args, cwd, timeout=120, program=None, stdin=None, language=None):
    status, out, err = wrapped_run.run([program or OPTIONS.tool] + list(args),
                                       OPTIONS.wrapper, stdin, cwd,
                                       environment(language), timeout)
    return Run(status, out, err)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_in_dir(self, *args):
        return run_tool(args, cwd=self.dir)

    def assert_failure(self, run, message_pattern):
        """Status 1 and exactly one stderr line matching the pattern."""
        self.assertEqual(run.status, 1, run.stderr)
        self.assertEqual(run.stdout, b"")
        line = run.stderr.decode("utf-8", "replace")
        self.assertRegex(line, r"\Apreservation_check: " + message_pattern +
                         r"\r?\n\Z")


class FixtureTest(ToolTestCase):
    """Every fixture: status 0, nothing on stdout or stderr, exact output."""

    def test_fixtures(self):
        names = sorted(n[:-3] for n in os.listdir(FIXTURES) if n.endswith(".in"))
        skip = "posix_" if windows() else "windows_"
        ran = 0
        for name in names:
            if name.startswith(skip):
                continue
            with self.subTest(fixture=name):
                write(self.path("input.txt"), read(os.path.join(FIXTURES, name + ".in")))
                run = self.run_in_dir("input.txt", "output.txt")
                self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))
                expected = read(os.path.join(FIXTURES, name + ".out"))
                if not name.startswith("windows_"):
                    expected = line_ends(expected)
                self.assertEqual(read(self.path("output.txt")), expected)
                ran += 1
        self.assertGreater(ran, 10)


class CommandLineTest(ToolTestCase):
    def test_fewer_than_two_paths_print_usage_with_status_2(self):
        for args in ([], ["input.txt"]):
            with self.subTest(args=args):
                run = self.run_in_dir(*args)
                self.assertEqual(run.status, 2)
                self.assertEqual(run.stdout, b"")
                self.assertEqual(run.stderr.replace(b"\r\n", b"\n"), USAGE)

    def test_help_prints_usage_on_stdout(self):
        for flag in ("-h", "--help"):
            with self.subTest(flag=flag):
                run = self.run_in_dir(flag)
                self.assertEqual((run.status, run.stderr), (0, b""))
                self.assertTrue(run.stdout.replace(b"\r\n", b"\n").startswith(USAGE))

    def test_version_prints_one_line_on_stdout(self):
        run = self.run_in_dir("--version")
        self.assertEqual((run.status, run.stderr), (0, b""))
        self.assertRegex(run.stdout.decode(), r"\Apreservation_check \d+\.\d+\.\d+\r?\n\Z")

    def test_arguments_after_the_second_are_ignored(self):
        write(self.path("in.txt"), b"A,B\n\nA->B\n")
        run = self.run_in_dir("in.txt", "out.txt", "extra", "more")
        self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))
        self.assertEqual(read(self.path("out.txt")),
                         line_ends(b"A,B\n\nA->B\n\n" + VERDICT + b"\n"))
        self.assertFalse(os.path.exists(self.path("extra")))

    def test_non_ascii_file_names(self):
        # Hungarian file names: on Windows the wide command line and wide
        # file names keep them intact whatever the console's code page.
        write(self.path("függőségek.txt"), b"A,B\n\nA->B\n")
        run = self.run_in_dir("függőségek.txt", "eredmény_ő.txt")
        self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))
        self.assertEqual(read(self.path("eredmény_ő.txt")),
                         line_ends(b"A,B\n\nA->B\n\n" + VERDICT + b"\n"))

    def test_non_ascii_name_in_a_message(self):
        run = self.run_in_dir("hiányzó.txt", "ki.txt")
        self.assert_failure(run, r"cannot open input 'hiányzó\.txt': No such file or directory")

    def test_existing_output_is_replaced(self):
        write(self.path("in.txt"), b"A\n")
        write(self.path("out.txt"), b"old content that is longer\n" * 10)
        run = self.run_in_dir("in.txt", "out.txt")
        self.assertEqual(run.status, 0)
        self.assertEqual(read(self.path("out.txt")),
                         line_ends(b"A\n\n" + VERDICT + b"\n"))


class FailureTest(ToolTestCase):
    def test_missing_input_leaves_an_existing_output_untouched(self):
        write(self.path("out.txt"), b"keep me\n")
        run = self.run_in_dir("missing.txt", "out.txt")
        self.assert_failure(run, r"cannot open input 'missing\.txt': No such file or directory")
        self.assertEqual(read(self.path("out.txt")), b"keep me\n")

    def test_missing_input_creates_no_output(self):
        run = self.run_in_dir("missing.txt", "out.txt")
        self.assert_failure(run, r"cannot open input 'missing\.txt': .+")
        self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_directory_as_input_leaves_the_output_untouched(self):
        os.mkdir(self.path("dir"))
        write(self.path("out.txt"), b"keep me\n")
        run = self.run_in_dir("dir", "out.txt")
        if windows():
            self.assert_failure(run, r"cannot (open|read) input 'dir': .+")
        else:
            self.assert_failure(run, r"cannot read input 'dir': Is a directory")
        self.assertEqual(read(self.path("out.txt")), b"keep me\n")

    def test_output_in_a_missing_directory(self):
        write(self.path("in.txt"), b"A\n")
        run = self.run_in_dir("in.txt", os.path.join("nowhere", "out.txt"))
        self.assert_failure(run, r"cannot open output 'nowhere[/\\]out\.txt': No such file or directory")
        self.assertEqual(read(self.path("in.txt")), b"A\n")

    def assert_refused_as_same_file(self, input_name, output_name):
        original = b"A,B\n\nA->B\n"
        run = self.run_in_dir(input_name, output_name)
        self.assert_failure(run, r"input '.+' and output '.+' are the same file")
        self.assertEqual(read(self.path("in.txt")), original)

    def test_same_file_is_refused_however_spelled(self):
        write(self.path("in.txt"), b"A,B\n\nA->B\n")
        spellings = [("in.txt", "in.txt"), ("in.txt", os.path.join(".", "in.txt")),
                     (os.path.join(self.dir, "in.txt"), "in.txt")]
        if windows():
            spellings.append(("in.txt", "IN.TXT"))
        else:
            os.symlink("in.txt", self.path("link.txt"))
            os.link(self.path("in.txt"), self.path("hard.txt"))
            spellings += [("in.txt", "link.txt"), ("link.txt", "in.txt"),
                          ("in.txt", "hard.txt")]
        for input_name, output_name in spellings:
            with self.subTest(input=input_name, output=output_name):
                self.assert_refused_as_same_file(input_name, output_name)

    @posix_only("POSIX device files")
    def test_full_disk_is_a_write_error(self):
        write(self.path("in.txt"), b"A,B\n\nA->B\n")
        run = self.run_in_dir("in.txt", "/dev/full")
        self.assert_failure(run, r"cannot write output '/dev/full': No space left on device")

    @posix_only("POSIX device files")
    def test_dev_null_for_both_is_a_normal_run(self):
        run = self.run_in_dir("/dev/null", "/dev/null")
        self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))

    @posix_only("POSIX permissions")
    def test_unwritable_output(self):
        if os.geteuid() == 0:
            self.skipTest("root may write anywhere")
        write(self.path("in.txt"), b"A\n")
        write(self.path("out.txt"), b"keep me\n")
        os.chmod(self.path("out.txt"), 0o444)
        run = self.run_in_dir("in.txt", "out.txt")
        self.assert_failure(run, r"cannot open output 'out\.txt': Permission denied")


EXPLAIN_USAGE = (b"usage: preservation_explain [--proofs] [--all] [--json [--brief]] "
                 b"[--trace] [--closure=LIST]... [--cover] [--project] [--synthesize] "
                 b"[--decompose[=4nf]] [--mvd] [--only=PARTS] [--batch] "
                 b"[--format=text|markdown|latex] "
                 b"[--reading=exact|forgiving] [--notation=names|letters] "
                 b"[--lang=hu|en] INPUT\n")


class ExplainerTest(ToolTestCase):
    """preservation_explain: its verdict equals preservation_check's, its
    statuses and its one-line failures."""

    def explain(self, *args, stdin=None):
        return run_tool(args, cwd=self.dir, program=OPTIONS.explainer, stdin=stdin)

    def assert_trouble(self, run, message_pattern):
        self.assertEqual(run.status, 2, run.stderr)
        self.assertEqual(run.stdout, b"")
        first = run.stderr.decode("utf-8", "replace").splitlines()[0]
        self.assertRegex(first, r"\Apreservation_explain: " + message_pattern + r"\Z")

    def test_verdict_and_json_agree_with_preservation_check_on_every_fixture(self):
        skip = "posix_" if windows() else "windows_"
        for name in sorted(n[:-3] for n in os.listdir(FIXTURES) if n.endswith(".in")):
            if name.startswith(skip):
                continue
            with self.subTest(fixture=name):
                write(self.path("in.txt"), read(os.path.join(FIXTURES, name + ".in")))
                check = self.run_in_dir("in.txt", "out.txt")
                self.assertEqual(check.status, 0)
                preserving = not read(self.path("out.txt")).rstrip(b"\r\n").endswith(
                    b"nem " + VERDICT)
                run = self.explain("in.txt")
                self.assertEqual((run.status, run.stderr), (0 if preserving else 1, b""))
                self.assertIn(b"Verdict: " + (b"dependency-preserving" if preserving
                                              else b"not dependency-preserving"),
                              run.stdout)
                run = self.explain("--json", "--proofs", "in.txt")
                self.assertEqual(run.status, 0 if preserving else 1)
                report = json.loads(run.stdout.decode("utf-8"))
                self.assertEqual(report["preserving"], preserving)

    def test_worked_example_names_the_lost_dependency_and_its_repair(self):
        write(self.path("in.txt"), b"A,B\nA,C\n\nA->B\nB->C\n")
        run = self.explain("in.txt")
        self.assertEqual((run.status, run.stderr), (1, b""))
        text = run.stdout.replace(b"\r\n", b"\n")
        for expected in [b"1 of 2 dependencies is lost", b"line 5: {B} -> {C}",
                         b"Missing: {C}", b"Repair: add the component {B, C}."]:
            self.assertIn(expected, text)

    def test_only_computes_and_shows_the_parts_named(self):
        write(self.path("in.txt"), b"A,B\nA,C\n\nA->B\nB->C\n")
        run = self.explain("--only=cover", "in.txt")
        self.assertEqual((run.status, run.stderr), (1, b""))
        text = run.stdout.replace(b"\r\n", b"\n")
        self.assertIn(b"1 of 2 dependencies is lost", text)
        self.assertIn(b"Minimal cover:", text)
        for absent in [b"Lost dependencies:", b"Join", b"Keys and normal forms:"]:
            self.assertNotIn(absent, text)
        report = json.loads(self.explain("--json", "--only=join", "in.txt").stdout)
        self.assertEqual(report["parts"], ["join"])
        self.assertEqual(report["lossless"], True)
        self.assertIsNone(report["cover"])
        self.assertIsNone(report["components"][0]["normal_form"])
        self.assertIsNone(report["dependencies"][1]["reached"])
        self.assert_trouble(self.explain("--only=keys", "in.txt"),
                            r"unknown part 'keys': --only takes .*")

    def test_batch_writes_a_line_for_each_input_and_the_worst_status(self):
        write(self.path("kept.txt"), b"A,B\nB,C\n\nA->B\nB->C\n")
        write(self.path("lost.txt"), b"A,B\nA,C\n\nA->B\nB->C\n")
        run = self.explain("--json", "--batch", "kept.txt", "lost.txt")
        self.assertEqual((run.status, run.stderr), (1, b""))
        lines = run.stdout.splitlines()
        self.assertEqual([json.loads(line)["preserving"] for line in lines],
                         [True, False])
        self.assertEqual([json.loads(line)["input"] for line in lines],
                         ["kept.txt", "lost.txt"])
        # A missing input is trouble, and the others are still reported.
        run = self.explain("--json", "--batch", "missing.txt", "kept.txt")
        self.assertEqual(run.status, 2)
        self.assertEqual(len(run.stdout.splitlines()), 1)
        self.assertIn(b"missing.txt", run.stderr)
        self.assert_trouble(self.explain("--batch", "kept.txt"),
                            r"--batch writes one JSON report a line: it needs --json")
        self.assert_trouble(self.explain("kept.txt", "lost.txt"), r"more than one input")

    def test_standard_input(self):
        run = self.explain("-", stdin=b"A,B\nB,C\n\nA->B\nB->C\n")
        self.assertEqual((run.status, run.stderr), (0, b""))
        self.assertIn(b"Read 2 components, 3 attributes and 2 dependencies.", run.stdout)

    def test_warnings_name_the_file_and_line(self):
        write(self.path("in.txt"), b"A,B\n\nA -> B\n")
        run = self.explain("in.txt")
        self.assertIn(b"in.txt:3: warning: read as the dependency", run.stdout)

    def test_command_line_trouble_is_status_2(self):
        for args, message in [([], r"no input"), (["a", "b"], r"more than one input"),
                              (["--frobnicate", "a"], r"unknown option '--frobnicate'"),
                              (["--brief", "a"], r"--brief shortens the JSON report: "
                                                 r"it needs --json"),
                              (["a", "--lang"], r"--lang needs a language: hu or en"),
                              (["--lang", "de", "a"], r"unknown language 'de': --lang "
                                                      r"takes hu or en"),
                              (["--", "a", "--json"], r"more than one input")]:
            with self.subTest(args=args):
                run = self.explain(*args)
                self.assert_trouble(run, message)
                self.assertTrue(run.stderr.replace(b"\r\n", b"\n").endswith(EXPLAIN_USAGE))

    def test_options_as_people_type_them(self):
        # "--lang hu" as well as "--lang=hu"; after "--" a name that starts
        # with a hyphen is a file.
        write(self.path("-x"), b"A,B\n\nA->B\n")
        for args, expected in [(["--lang", "hu", "--", "-x"], "Beolvasva: 1 komponens"),
                               (["--", "-x"], "Read 1 component"),
                               (["--json", "--brief", "--lang", "en", "--", "-x"],
                                '"language":"en"')]:
            with self.subTest(args=args):
                run = self.explain(*args)
                self.assertEqual((run.status, run.stderr), (0, b""))
                self.assertIn(expected.encode(), run.stdout)

    def test_help_prints_usage_on_stdout(self):
        run = self.explain("--help")
        self.assertEqual((run.status, run.stderr), (0, b""))
        self.assertTrue(run.stdout.replace(b"\r\n", b"\n").startswith(EXPLAIN_USAGE))

    def test_version_prints_one_line_on_stdout(self):
        run = self.explain("--version")
        self.assertEqual((run.status, run.stderr), (0, b""))
        self.assertRegex(run.stdout.decode(), r"\Apreservation_explain \d+\.\d+\.\d+\r?\n\Z")

    def test_missing_input_is_status_2(self):
        run = self.explain("missing.txt")
        self.assert_trouble(run, r"cannot open input 'missing\.txt': No such file or directory")

    def test_directory_as_input_is_status_2(self):
        os.mkdir(self.path("dir"))
        self.assert_trouble(self.explain("dir"), r"cannot (open|read) input 'dir': .+")

    @posix_only("POSIX device files")
    def test_write_error_on_stdout_is_status_2(self):
        write(self.path("in.txt"), b"A,B\n\nA->B\n")
        with open("/dev/full", "wb") as full:
            status = subprocess.call(command(["in.txt"], OPTIONS.explainer), cwd=self.dir,
                                     stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(status, 2)


    def run_with_stdin(self, args, program, stdin_fd=None, close_stdin=False):
        """Runs program with stdin_fd as its standard input, or with none."""
        err = tempfile.TemporaryFile()
        out = tempfile.TemporaryFile()
        status = subprocess.call(command(args, program), cwd=self.dir, stdin=stdin_fd,
                                 stdout=out, stderr=err, env=environment(),
                                 preexec_fn=(lambda: os.close(0)) if close_stdin else None,
                                 timeout=120)
        out.seek(0)
        err.seek(0)
        return Run(status, out.read(), err.read())

    def test_unreadable_standard_input_is_status_2(self):
        # The test runs on POSIX; under Wine the Windows program sees the
        # same descriptors and gives its C runtime's reason.
        os.mkdir(self.path("dir"))
        directory = os.open(self.path("dir"), os.O_RDONLY)
        try:
            for args, kwargs, reason in [
                    (["-"], {"stdin_fd": directory}, r"Is a directory"),
                    (["--json", "-"], {"close_stdin": True}, r"Bad file descriptor")]:
                if windows():
                    reason = r".+"
                with self.subTest(args=args, stdin=kwargs):
                    run = self.run_with_stdin(args, OPTIONS.explainer, **kwargs)
                    self.assert_trouble(run, r"cannot read input '<stdin>': " + reason)
        finally:
            os.close(directory)

    @posix_only("POSIX device files")
    def test_failed_write_of_help_and_version_is_a_write_error(self):
        # One rule for both tools: the write error's line, and the status
        # each gives a failed write (1 for the checker, 2 for the explainer).
        for program, status in [(OPTIONS.tool, 1), (OPTIONS.explainer, 2)]:
            name = os.path.basename(program)
            for flag in ("--help", "--version"):
                with self.subTest(program=name, flag=flag):
                    with open("/dev/full", "wb") as full:
                        result = subprocess.run(command([flag], program), cwd=self.dir,
                                                stdout=full, stderr=subprocess.PIPE)
                    self.assertEqual(result.returncode, status)
                    self.assertEqual(result.stderr.decode(),
                                     name + ": cannot write to 'standard output': "
                                     "No space left on device\n")

def chain_into_a_missing_name(n):
    """n components {Ai, Ai+1} with Ai->Ai+1, and Ai->Q for every i, where
    no component holds Q: every one of the n lost dependencies reaches the
    rest of the chain, so the whole report is quadratic in the input."""
    lines = ["A%d,A%d" % (i, i + 1) for i in range(n)] + [""]
    lines += ["A%d->A%d" % (i, i + 1) for i in range(n)]
    lines += ["A%d->Q" % i for i in range(n)]
    return ("\n".join(lines) + "\n").encode()


def chain_with_long_proofs(n):
    """n components {Ai, Ai+1} with Ai->Ai+1, and A0->Ak for every k: the
    proofs together are quadratic in the input."""
    lines = ["A%d,A%d" % (i, i + 1) for i in range(n)] + [""]
    lines += ["A%d->A%d" % (i, i + 1) for i in range(n)]
    lines += ["A0->A%d" % k for k in range(2, n + 1)]
    return ("\n".join(lines) + "\n").encode()


@unittest.skipIf(sys.platform == "win32", "POSIX resource accounting")
class GraderTest(ToolTestCase):
    """preservation_grade: its statuses, an unreadable answer among good
    ones, and exercises that never replace a file."""

    EXERCISE = b"A,B,C\n\nA->B\nB->C\n"
    GOOD = b"A,B\nB,C\n\nA->B\nB->C\n"
    LOSSY = b"A,B\nA,C\n\nA->B\nB->C\n"

    def grade(self, *args):
        return run_tool(args, cwd=self.dir, program=OPTIONS.grader)

    def setUp(self):
        super().setUp()
        write(self.path("exercise.txt"), self.EXERCISE)
        write(self.path("good.txt"), self.GOOD)
        write(self.path("lossy.txt"), self.LOSSY)

    def test_the_status_says_whether_every_answer_passes(self):
        for answers, status in [(["good.txt"], 0), (["good.txt", "lossy.txt"], 1)]:
            with self.subTest(answers=answers):
                run = self.grade("--csv", "exercise.txt", *answers)
                self.assertEqual((run.status, run.stderr), (status, b""))
                rows = run.stdout.replace(b"\r\n", b"\n").decode().splitlines()
                self.assertEqual(rows[0], "answer,id,pass,warnings,names,lossless,"
                                 "preserving,3nf,error")
                self.assertEqual(len(rows), 1 + len(answers))

    def test_command_line_trouble_is_status_2_with_one_line_and_the_usage(self):
        for args in [[], ["exercise.txt"], ["--expect=3NF", "exercise.txt", "good.txt"],
                     ["--json", "--csv", "exercise.txt", "good.txt"],
                     ["--plant=lost", "exercise.txt", "good.txt"],
                     ["--exercise=1", "--json", "out"], ["--exercise=x", "out"],
                     ["--exercise=1", "--attributes=27", "out"],
                     ["--exercise=1", "--attributes=4", "--dependencies=13", "out"],
                     ["--exercise=1", "--plant=none", "out"], ["--exercise=1"],
                     ["--exercise=1", "a", "b"], ["--format=html", "exercise.txt", "good.txt"]]:
            with self.subTest(args=args):
                run = self.grade(*args)
                self.assertEqual(run.status, 2, run.stderr)
                self.assertEqual(run.stdout, b"")
                lines = run.stderr.decode("utf-8", "replace").splitlines()
                self.assertTrue(lines[0].startswith("preservation_grade: "), lines)
                self.assertTrue(lines[1].startswith("usage: preservation_grade"), lines)
        self.assertFalse(os.path.exists(self.path("out")))

    def test_a_folder_of_answers_is_its_files_in_name_order(self):
        # What a wildcard would give, which the Windows executable does not
        # expand: the files in it, not below it, and no dot files.
        os.makedirs(self.path("class/later"))
        write(self.path("class/b.txt"), self.LOSSY)
        write(self.path("class/a.txt"), self.GOOD)
        write(self.path("class/.notes"), b"not an answer\n")
        write(self.path("class/later/c.txt"), self.GOOD)
        run = self.grade("--csv", "exercise.txt", "class", "good.txt")
        self.assertEqual((run.status, run.stderr), (1, b""))
        rows = run.stdout.replace(b"\r\n", b"\n").decode().splitlines()[1:]
        self.assertEqual([r.split(",")[0].replace("\\", "/") for r in rows],
                         ["class/a.txt", "class/b.txt", "good.txt"])

    def test_a_file_name_with_control_bytes_is_escaped_in_every_format(self):
        if OPTIONS.platform != "posix":
            self.skipTest("such names are POSIX's")
        name = b"a\x1b[31mred\nx.txt"
        path = os.path.join(os.fsencode(self.dir), name)
        write(path, b"A,B\n\nA->B\nA->B\n")  # a warning names the file
        for args in (["--format=text"], ["--format=markdown"], ["--format=latex"],
                     ["--json"]):
            with self.subTest(args=args):
                run = run_tool(args + [name], cwd=self.dir,
                               program=OPTIONS.explainer)
                self.assertEqual(run.status, 0, run.stderr)
                self.assertNotIn(b"\x1b", run.stdout)
                self.assertNotIn(b"red\nx", run.stdout)
                self.assertIn(b"x0Ax", run.stdout)  # the line feed, escaped
        write(self.path("good.txt"), self.GOOD)
        os.makedirs(self.path("class"))
        write(os.path.join(os.fsencode(self.path("class")), name), self.GOOD)
        for args in (["--format=markdown"], ["--csv"], []):
            with self.subTest(grader=args):
                run = self.grade(*args, "exercise.txt", "class")
                self.assertNotIn(b"\x1b", run.stdout)
                self.assertNotIn(b"red\nx", run.stdout)

    def test_cells_from_file_names_never_start_a_formula(self):
        names = ["=1+1.txt", "+cmd|calc.txt", "-2+3.txt", "@SUM(A1).txt",
                 "\tx.txt", "=HYPERLINK(\"http:evil\",\"x\").txt"]
        if OPTIONS.platform == "windows":
            names = [n for n in names if not set(n) & set('"|\t')]
        os.makedirs(self.path("class"))
        for name in names:
            write(os.path.join(self.path("class"), name), self.GOOD)
        # A file of answers named as a formula too, given by its path.
        run = self.grade("--csv", "--feedback", "exercise.txt", "class")
        self.assertEqual(run.status, 0, run.stderr)
        rows = list(csv.reader(io.StringIO(run.stdout.decode())))[1:]
        self.assertEqual(len(rows), len(names))
        for row in rows:
            for cell in row:
                self.assertFalse(cell[:1] in ("=", "+", "-", "@", "\t", "\r"), row)
        # The id, the name without its folder and extension, keeps it as
        # text behind a quote; a tab is written as an escape, which is text.
        self.assertEqual(sorted(r[1] for r in rows),
                         sorted(("'" + n if n[0] != "\t" else "\\x09" + n[1:])
                                [:-len(".txt")] for n in names))

    def test_ids_are_unique_and_names_that_differ_read_differently(self):
        os.makedirs(self.path("a"))
        os.makedirs(self.path("b"))
        write(os.path.join(self.path("a"), "alice.txt"), self.GOOD)
        write(os.path.join(self.path("b"), "alice.txt"), self.GOOD)
        answers = ["a", "b"]
        if OPTIONS.platform == "posix":
            # A backslash is a byte of a name here, and bytes that are not
            # UTF-8 read as escapes, never as other letters.
            names = [b"zz\\alice.txt", b"bad\xff\xfe.txt",
                     b"bad\xcb\x99\xc5\xa3.txt",  # bad˙ţ, as UTF-8
                     b"line\nbreak.txt"]
            for name in names:
                write(os.path.join(os.fsencode(self.dir), name), self.GOOD)
            answers += names
        run = self.grade("--csv", "exercise.txt", *answers)
        self.assertEqual(run.status, 0, run.stderr)
        rows = list(csv.reader(io.StringIO(run.stdout.decode())))[1:]
        ids = [r[1] for r in rows]
        self.assertEqual(len(set(ids)), len(ids), ids)
        self.assertEqual(len(set(r[0] for r in rows)), len(rows))
        self.assertIn("alice~2", ids)
        self.assertIn("have the same id 'alice'", run.stderr.decode())
        if OPTIONS.platform == "posix":
            self.assertIn("zz\\alice", ids)
            self.assertIn("bad\\xFF\\xFE", ids)
            self.assertIn("bad\u02d9\u0163", ids)
            self.assertIn("line\\x0Abreak", ids)
            self.assertEqual(len(run.stdout.splitlines()), 1 + len(rows))

    def test_every_entry_of_a_folder_gets_a_row_and_links_stay_inside(self):
        if OPTIONS.platform != "posix":
            self.skipTest("FIFOs and symbolic links are POSIX's here")
        os.makedirs(self.path("class"))
        folder = self.path("class")
        write(os.path.join(folder, "a.txt"), self.GOOD)
        os.mkfifo(os.path.join(folder, "fifo.txt"))
        os.symlink("missing.txt", os.path.join(folder, "dangling.txt"))
        write(self.path("secret.txt"), self.GOOD)
        os.symlink(self.path("secret.txt"), os.path.join(folder, "out.txt"))
        os.symlink("a.txt", os.path.join(folder, "in.txt"))
        # The run's own output, inside the folder it grades.
        with open(os.path.join(folder, "grades.csv"), "wb") as grades:
            status = subprocess.call(command(["--csv", "exercise.txt", "class"],
                                             OPTIONS.grader),
                                     cwd=self.dir, stdout=grades,
                                     stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(status, 2)
        rows = {r[0]: r for r in csv.reader(io.StringIO(
            read(os.path.join(folder, "grades.csv")).decode()))}
        self.assertEqual(sorted(rows), sorted(
            ["answer"] + ["class/%s" % n for n in
                          ("a.txt", "dangling.txt", "fifo.txt", "in.txt", "out.txt")]))
        self.assertEqual(rows["class/a.txt"][2], "pass")
        self.assertEqual(rows["class/in.txt"][2], "pass")
        self.assertIn("not a regular file", rows["class/fifo.txt"][-1])
        self.assertIn("No such file", rows["class/dangling.txt"][-1])
        self.assertIn("leads out of its folder", rows["class/out.txt"][-1])

    def test_points_named_twice_and_an_empty_exercise_are_refused(self):
        write(self.path("empty.txt"), b"")
        for args, message in [
                (["--points=lossless=1,lossless=2", "exercise.txt", "good.txt"],
                 b"--points names lossless more than once"),
                (["empty.txt", "good.txt"], b"names no attribute")]:
            with self.subTest(args=args):
                run = self.grade(*args)
                self.assertEqual(run.status, 2)
                self.assertIn(message, run.stderr)
                self.assertEqual(run.stdout, b"")

    def test_an_unreadable_answer_is_named_and_the_others_are_graded(self):
        run = self.grade("--csv", "exercise.txt", "missing.txt", "good.txt")
        self.assertEqual(run.status, 2)
        self.assertRegex(run.stderr.decode(), r"\Apreservation_grade: cannot open input "
                         r"'missing\.txt': .+\r?\n\Z")
        rows = run.stdout.replace(b"\r\n", b"\n").decode().splitlines()
        # The missing file keeps its row, every criterion failed, with why.
        self.assertRegex(rows[1], r"\Amissing\.txt,missing,fail,0,fail,fail,fail,fail,"
                         r"cannot open input 'missing\.txt': .+\Z")
        self.assertEqual(rows[2], "good.txt,good,pass,0,pass,pass,pass,pass,")
        run = self.grade("missing.txt", "good.txt")
        self.assertEqual((run.status, run.stdout), (2, b""))

    def test_every_file_named_is_a_row_and_an_empty_folder_is_trouble(self):
        write(self.path("binary.txt"), b"A,B\0\n\nA->B\n")
        os.makedirs(self.path("empty"))
        for answers, errors in [(["binary.txt"], ["NUL byte"]), (["empty"], [])]:
            with self.subTest(answers=answers):
                run = self.grade("--json", "exercise.txt", *answers, "good.txt")
                self.assertEqual(run.status, 2)
                entries = json.loads(run.stdout)["answers"]
                self.assertEqual([e["error"] is not None for e in entries],
                                 [True] * len(errors) + [False])
                for entry, error in zip(entries, errors):
                    self.assertIn(error, entry["error"])
                    self.assertFalse(any(c["pass"] for c in entry["criteria"].values()))
        run = self.grade("exercise.txt", "empty")
        self.assertEqual(run.status, 2)
        self.assertIn(b"holds no answer files", run.stderr)

    # R(A, B, C, D) with A->B, B->C, C->D, and its 3NF synthesis.
    CHAIN = b"A,B,C,D\n\nA->B\nB->C\nC->D\n"
    FORMS = [
        # (what, exercise, answer, options, CSV verdicts: pass, then names,
        #  lossless, preserving, 3nf)
        ("as the format says", CHAIN, b"A,B\nB,C\nC,D\n", [], "pass " * 5),
        ("with a byte-order mark", CHAIN, b"\xef\xbb\xbfA,B\nB,C\nC,D\n", [],
         "pass " * 5),
        ("with CR LF", CHAIN, b"A,B\r\nB,C\r\nC,D\r\n", [], "pass " * 5),
        ("with blanks after commas", CHAIN, b"A, B\nB, C\nC, D\n", [], "pass " * 5),
        ("in braces", CHAIN, b"{A, B}\n{B, C}\n{C, D}\n", [], "pass " * 5),
        ("in textbook letters", CHAIN, b"AB\nBC\nCD\n", [],
         "fail fail fail fail pass "),
        ("in textbook letters, read as letters", CHAIN, b"AB\nBC\nCD\n",
         ["--notation=letters"], "pass " * 5),
        ("read byte for byte", CHAIN, b"A, B\nB, C\nC, D\n", ["--reading=exact"],
         "fail fail fail fail pass "),
        ("empty", CHAIN, b"", [], "fail " * 5),
        ("missing a name", CHAIN, b"A,B\nB,C\n", [], "fail fail fail fail pass "),
        ("with an extra name", CHAIN, b"A,B\nB,C\nC,D\nA,E\n", [],
         "fail fail pass pass pass "),
        ("to an exercise with a byte-order mark", b"\xef\xbb\xbf" + CHAIN,
         b"A,B\nB,C\nC,D\n", [], "pass " * 5),
        ("to an exercise in textbook notation", b"ABCD\n\nA->B\nB->C\nC->D\n",
         b"AB\nBC\nCD\n", ["--notation=letters"], "pass " * 5),
    ]

    def test_answers_are_graded_by_what_students_meant(self):
        for what, exercise, answer, options, verdicts in self.FORMS:
            with self.subTest(what=what):
                write(self.path("ex.txt"), exercise)
                write(self.path("answer.txt"), answer)
                run = self.grade("--csv", *options, "ex.txt", "answer.txt")
                rows = run.stdout.replace(b"\r\n", b"\n").decode().splitlines()
                cells = rows[1].split(",")
                self.assertEqual(cells[0:2], ["answer.txt", "answer"])
                self.assertEqual(" ".join([cells[2]] + cells[4:8]) + " ", verdicts)
                self.assertEqual(run.status, 0 if verdicts == "pass " * 5 else 1)
                graded = json.loads(self.grade("--json", *options, "ex.txt",
                                               "answer.txt").stdout)
                entry = graded["answers"][0]
                self.assertEqual(entry["pass"], verdicts == "pass " * 5)
                self.assertEqual(entry["no_components"], answer == b"")
                self.assertEqual(
                    " ".join("pass" if entry["criteria"][c]["pass"] else "fail"
                             for c in ["names", "lossless", "preserving", "3nf"]),
                    verdicts[5:].strip())

    def test_an_exercise_that_would_misjudge_every_answer_stops_the_grader(self):
        # The exercise's letters are one name unless read as letters: every
        # answer would fail names.
        write(self.path("ex.txt"), b"ABCD\n\nA->B\nB->C\nC->D\n")
        run = self.grade("--csv", "ex.txt", "good.txt")
        self.assertEqual((run.status, run.stdout), (2, b""))
        self.assertRegex(run.stderr.decode(), r"\Apreservation_grade: exercise 'ex\.txt', "
                         r"line 3: .*\[unknown_name\].*--accept-exercise")
        run = self.grade("--csv", "--accept-exercise", "ex.txt", "good.txt")
        self.assertEqual(run.status, 1)

    def test_an_exercise_is_written_once_and_never_replaces_a_file(self):
        run = self.grade("--exercise=9", "--plant=lost", "week")
        self.assertEqual((run.status, run.stderr), (0, b""))
        names = ["decomposition.txt", "exercise.txt", "solution.json", "solution.txt"]
        self.assertEqual(sorted(os.listdir(self.path("week"))), names)
        # The decomposition loses a dependency, as asked.
        graded = self.grade("--expect=preserving", "week/exercise.txt",
                            "week/decomposition.txt")
        self.assertEqual(graded.status, 1)
        before = {n: read(self.path(os.path.join("week", n))) for n in names}
        write(self.path("week/solution.txt"), b"my notes\n")
        before["solution.txt"] = b"my notes\n"
        run = self.grade("--exercise=10", "week")
        self.assertEqual(run.status, 2)
        self.assertIn(b"exists", run.stderr)
        self.assertEqual({n: read(self.path(os.path.join("week", n))) for n in names}, before)


    def test_an_exercise_never_writes_through_a_link_and_is_placed_whole(self):
        if OPTIONS.platform != "posix":
            self.skipTest("symbolic links and concurrent runs are POSIX's here")
        os.makedirs(self.path("week"))
        os.symlink(self.path("outside.txt"), self.path("week/solution.txt"))
        run = self.grade("--exercise=9", "week")
        self.assertEqual(run.status, 2)
        self.assertIn(b"exists", run.stderr)
        self.assertFalse(os.path.exists(self.path("outside.txt")))
        self.assertEqual(os.listdir(self.path("week")), ["solution.txt"])
        # No folder of the run's is left beside it.
        self.assertFalse([n for n in os.listdir(self.dir) if "exercise-" in n])
        # Two runs into one new folder: one set of files, from one seed.
        for trial in range(10):
            folder = "class%d" % trial
            runs = [subprocess.Popen(command(["--exercise=%d" % seed, folder],
                                             OPTIONS.grader),
                                     cwd=self.dir, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
                    for seed in (1, 2)]
            statuses = sorted(r.wait(timeout=60) for r in runs)
            self.assertEqual(statuses, [0, 2])
            exercise = read(self.path(folder + "/exercise.txt"))
            for seed in (1, 2):
                alone = "alone%d_%d" % (trial, seed)
                self.assertEqual(self.grade("--exercise=%d" % seed, alone).status, 0)
                if read(self.path(alone + "/exercise.txt")) == exercise:
                    for name in os.listdir(self.path(folder)):
                        self.assertEqual(read(self.path(folder + "/" + name)),
                                         read(self.path(alone + "/" + name)))
        self.assertFalse([n for n in os.listdir(self.dir) if "exercise-" in n])


class DiscoverTest(ToolTestCase):
    """preservation_discover: a table's dependencies as an input file that
    the explainer reads, its JSON, and its one-line failures."""

    COURSES = (b"course,teacher,room,hour\r\nDB,Smith,R1,9\r\nDB,Smith,R1,11\r\n"
               b"OS,Jones,R2,9\r\nAI,Smith,R3,11\r\nOS,Jones,R2,13\r\n")

    def discover(self, *args):
        return run_tool(args, cwd=self.dir, program=OPTIONS.discover)

    def test_the_output_is_an_input_file_that_the_explainer_reads(self):
        write(self.path("courses.csv"), self.COURSES)
        run = self.discover("courses.csv")
        self.assertEqual((run.status, run.stderr), (0, b""))
        out = run.stdout.replace(b"\r\n", b"\n")
        self.assertEqual(out, b"course,teacher,room,hour\n\nroom->course\n"
                              b"course->teacher\nroom->teacher\ncourse->room\n")
        write(self.path("schema.txt"), run.stdout)
        explained = run_tool(["--only=synthesis", "schema.txt"], cwd=self.dir,
                             program=OPTIONS.explainer)
        self.assertEqual(explained.status, 0, explained.stderr)
        self.assertIn(b"3NF synthesis:", explained.stdout)
        report = json.loads(self.discover("--json", "courses.csv").stdout)
        self.assertEqual(report["keys"], [[0, 3], [2, 3]])
        self.assertEqual(report["counts"]["dependencies"], 4)
        # The discovered schema holds on its own data; a design that says
        # teacher -> room, and splits the rows by teacher, does not.
        self.assertEqual(self.discover("--check", "schema.txt", "courses.csv").status, 0)
        write(self.path("design.txt"), b"course,teacher\nteacher,room\nroom,hour\n\n"
                                       b"teacher->room\n")
        run = self.discover("--check", "--json", "design.txt", "courses.csv")
        self.assertEqual(run.status, 1, run.stderr)
        checked = json.loads(run.stdout)
        self.assertEqual(checked["dependencies"], [{"holds": False, "line": 5, "rows": [2, 5], "differ": ["room"], "violating_rows": 1}])
        self.assertFalse(checked["join"]["lossless"])
        self.assertGreater(checked["join"]["added"], 0)

    def test_trouble_names_the_file_the_line_and_the_reason(self):
        write(self.path("ragged.csv"), b"a,b\n1,2\n3\n")
        write(self.path("open.csv"), b"a,b\n\"1,2\n")
        write(self.path("names.csv"), b"a,b-c\n1,2\n")
        for args, message in [
                (["ragged.csv"], b"'ragged.csv' line 3: a record of 1 fields, where the first has 2"),
                (["open.csv"], b"'open.csv' line 2: a quoted field that the file ends inside"),
                (["names.csv"], b"'names.csv': column 2, 'b-c', cannot be a name"),
                (["missing.csv"], b"cannot open input 'missing.csv'"),
                (["--max-lhs=0", "names.csv"], b"--max-lhs takes a whole number"),
                ([], b"no input")]:
            with self.subTest(args=args):
                run = self.discover(*args)
                self.assertEqual(run.status, 2)
                self.assertEqual(run.stdout, b"")
                self.assertTrue(run.stderr.startswith(b"preservation_discover: " + message),
                                run.stderr)
        run = self.discover("--rename", "names.csv")
        self.assertEqual(run.status, 0, run.stderr)
        self.assertTrue(run.stdout.startswith(b"a,column2"))
        self.assertIn(b"column 2 is named column2", run.stderr)


    def test_the_published_counts_of_two_uci_tables(self):
        # Breast-cancer (699 rows, 11 columns) has 46 minimal dependencies
        # and letter-recognition (20,000 rows, 17 columns) 61, as the
        # evaluation of seven discovery algorithms (Papenbrock et al., VLDB
        # 2015) reports; R's mlbench package holds both.
        if shutil.which("Rscript") is None:
            self.skipTest("Rscript is missing (Debian's r-cran-mlbench)")
        tables = [("BreastCancer", 46)]
        if not (OPTIONS.wrapper or os.environ.get("PC_SANITIZED")):
            tables.append(("LetterRecognition", 61))
        for name, count in tables:
            with self.subTest(table=name):
                export = subprocess.run(
                    ["Rscript", "-e", "library(mlbench); data(%s); write.csv(%s, "
                     "'%s.csv', row.names=FALSE)" % (name, name, name)],
                    cwd=self.dir, capture_output=True)
                if export.returncode != 0:
                    self.skipTest("R cannot export %s: %s" % (name, export.stderr[-200:]))
                run = self.discover("--json", name + ".csv")
                self.assertEqual(run.status, 0, run.stderr)
                report = json.loads(run.stdout)
                self.assertEqual(report["counts"]["dependencies"], count)
                self.assertTrue(report["complete"])


class LanguageTest(ToolTestCase):
    """The language of the texts, chosen from --lang and the environment as
    each platform's users expect; the output file is the same in every
    language."""

    HUNGARIAN = "Beolvasva: 2 komponens, 3 attribútum és 2 függőség.".encode()
    ENGLISH = b"Read 2 components, 3 attributes and 2 dependencies."

    def test_environment_and_option_choose_the_language(self):
        write(self.path("in.txt"), b"A,B\nA,C\n\nA->B\nB->C\n")
        for variables, args, hungarian in [
                ({}, [], False),
                ({"LANG": "hu_HU.UTF-8"}, [], True),
                ({"LANG": "hu"}, [], True),
                ({"LANG": "hu_HU"}, [], True),
                ({"LANG": "de_DE.UTF-8"}, [], False),
                ({"LANG": "C.UTF-8"}, [], False),
                ({"LC_MESSAGES": "hu_HU.UTF-8", "LANG": "en_US.UTF-8"}, [], True),
                ({"LC_ALL": "en_US.UTF-8", "LC_MESSAGES": "hu_HU.UTF-8"}, [], False),
                ({"LC_ALL": "hu_HU.UTF-8", "LANG": "en_US.UTF-8"}, [], True),
                ({"LANGUAGE": "hu", "LC_ALL": "C.UTF-8"}, [], True),
                ({"LANGUAGE": "de:hu:en", "LANG": "en_US.UTF-8"}, [], True),
                ({"LANGUAGE": "de", "LANG": "hu_HU.UTF-8"}, [], False),
                ({"LANGUAGE": "en", "LANG": "hu_HU.UTF-8"}, [], False),
                ({"LANG": "hu_HU.UTF-8"}, ["--lang=en"], False),
                ({}, ["--lang=hu"], True),
                ({"LANGUAGE": "en"}, ["--lang=en", "--lang=hu"], True)]:
            with self.subTest(variables=variables, args=args):
                run = run_tool(args + ["in.txt"], cwd=self.dir, program=OPTIONS.explainer,
                               language=variables)
                self.assertEqual((run.status, run.stderr), (1, b""))
                text = run.stdout.replace(b"\r\n", b"\n")
                self.assertIn(self.HUNGARIAN if hungarian else self.ENGLISH, text)
                if hungarian:
                    text.decode("utf-8")  # Hungarian letters as UTF-8, even on Windows

    def test_messages_follow_the_language_and_the_output_file_does_not(self):
        write(self.path("in.txt"), b"A,B\nA,C\n\nA->B\nB->C\n")
        outputs = []
        for variables in [{"LANG": "hu_HU.UTF-8"}, {"LANG": "en_US.UTF-8"}]:
            run = run_tool(["in.txt", "out.txt"], cwd=self.dir, language=variables)
            self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))
            outputs.append(read(self.path("out.txt")))
        self.assertEqual(outputs[0], outputs[1])
        hungarian = {"LANG": "hu_HU.UTF-8"}
        run = run_tool(["missing.txt", "out.txt"], cwd=self.dir, language=hungarian)
        self.assertEqual(run.status, 1)
        self.assertRegex(run.stderr.decode("utf-8"),
                         r"\Apreservation_check: a bemenet nem nyitható meg: 'missing\.txt': ")
        run = run_tool(["--frobnicate", "in.txt"], cwd=self.dir, program=OPTIONS.explainer,
                       language=hungarian)
        self.assertEqual(run.status, 2)
        self.assertTrue(run.stderr.decode("utf-8").startswith(
            "preservation_explain: ismeretlen kapcsoló: '--frobnicate'\nhasználat: "))

    def test_hungarian_system_reasons_keep_their_letters(self):
        # The C library's reason in the locale's language, as UTF-8 like
        # every other message: "fájl", not "f?jl".
        if windows():
            self.skipTest("the C runtime's reasons are English on Windows")
        locales = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL).stdout.decode("ascii", "replace")
        if "hu_HU.utf8" not in locales.split():
            self.skipTest("no Hungarian locale installed")
        hungarian = {"LANG": "hu_HU.UTF-8"}
        for args, program in [(["missing.txt", "out.txt"], OPTIONS.tool),
                              (["missing.txt"], OPTIONS.explainer)]:
            with self.subTest(program=os.path.basename(program)):
                run = run_tool(args, cwd=self.dir, program=program, language=hungarian)
                self.assertIn("Nincs ilyen fájl vagy könyvtár", run.stderr.decode("utf-8"))

    def test_an_unknown_language_is_a_usage_error(self):
        run = run_tool(["--lang=de", "in.txt"], cwd=self.dir, program=OPTIONS.explainer)
        self.assertEqual(run.status, 2)
        self.assertTrue(run.stderr.startswith(
            b"preservation_explain: unknown language 'de': --lang takes hu or en"))


class MemoryTest(ToolTestCase):
    """The explainer's memory stays linear in the input whatever the
    report's size: it completes with its address space limited to 30 times
    the input plus 64 MiB, where holding every lost dependency's sets at
    once took hundreds of MiB on these inputs."""

    def run_limited(self, args, limit, program=None):
        """Runs program (the explainer unless given) with its address space
        limited to limit bytes; returns its status, stdout and stderr."""
        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.call(command(args, program or OPTIONS.explainer),
                                     cwd=self.dir, stdout=out, stderr=err,
                                     preexec_fn=limit_memory,
                                     timeout=120)
            out.seek(0)
            err.seek(0)
            return status, out.read(), err.read()

    def test_memory_running_out_is_one_line_and_status_2(self):
        if OPTIONS.wrapper or os.environ.get("PC_SANITIZED"):
            self.skipTest("the process measured is not the explainer alone")
        # About 300 MB of model for a 5 MB input, in 40 MB of address space.
        data = b"".join(b"N%d,M%d\n" % (i, i) for i in range(400000))
        write(self.path("in.txt"), data)
        for program, args, status in [(OPTIONS.explainer, ["in.txt"], 2),
                                      (OPTIONS.tool, ["in.txt", "out.txt"], 1)]:
            name = os.path.basename(program)
            with self.subTest(program=name):
                run = self.run_limited(args, 40 * 2 ** 20, program)
                self.assertEqual(run[:2], (status, b""))
                self.assertEqual(run[2], name.encode() +
                                 b": out of memory reading 'in.txt'\n")
        # The output file keeps the echo of the lines read, and no verdict.
        self.assertTrue(data.startswith(read(self.path("out.txt"))))

    def test_a_first_line_that_outgrows_memory_leaves_the_output_untouched(self):
        if OPTIONS.wrapper or os.environ.get("PC_SANITIZED"):
            self.skipTest("the process measured is not the checker alone")
        # A line without end: /dev/zero through a link.
        os.symlink("/dev/zero", self.path("zero.txt"))
        write(self.path("out.txt"), b"kept\n")
        run = self.run_limited(["zero.txt", "out.txt"], 256 * 2 ** 20,
                               OPTIONS.tool)
        self.assertEqual(run, (1, b"", b"preservation_check: out of memory "
                                       b"reading 'zero.txt'\n"))
        self.assertEqual(read(self.path("out.txt")), b"kept\n")

    def test_an_answer_that_exhausts_memory_has_its_row_and_the_class_is_graded(self):
        if OPTIONS.wrapper or os.environ.get("PC_SANITIZED"):
            self.skipTest("the process measured is not the grader alone")
        write(self.path("exercise.txt"), b"A,B,C\n\nA->B\nB->C\n")
        write(self.path("alice.txt"), b"A,B\nB,C\n")
        # About 300 MB of model for a 5 MB answer, in 40 MB of address space.
        write(self.path("huge.txt"),
              b"".join(b"N%d,M%d\n" % (i, i) for i in range(400000)))
        for args in (["--csv"], ["--json"]):
            with self.subTest(args=args):
                status, out, err = self.run_limited(
                    args + ["exercise.txt", "huge.txt", "alice.txt"],
                    40 * 2 ** 20, OPTIONS.grader)
                self.assertEqual(status, 2)
                self.assertEqual(err, b"preservation_grade: out of memory "
                                      b"reading 'huge.txt'\n")
                if args == ["--csv"]:
                    rows = out.decode().splitlines()[1:]
                    self.assertEqual(len(rows), 2, out)
                    self.assertTrue(rows[0].startswith("huge.txt,huge,fail"), rows)
                    self.assertIn("out of memory reading 'huge.txt'", rows[0])
                    self.assertTrue(rows[1].startswith("alice.txt,alice,pass"), rows)
                else:
                    report = json.loads(out)
                    self.assertEqual([a["pass"] for a in report["answers"]],
                                     [False, True])

    def test_memory_running_out_while_reporting_says_so(self):
        if OPTIONS.wrapper or os.environ.get("PC_SANITIZED"):
            self.skipTest("the process measured is not the explainer alone")
        # Components {K, Ai}, {Z, Y} and {Z, Y, Q}, K -> every Ai, Z -> K:
        # reading and checking the 26 KB input fit in 20 MiB (8 do), but
        # the join's chase fills its budget of cells (rows x names, were it
        # not for the budget), which needs about 32. (With {Z, Y} alone, no
        # two rows would agree on Z, and the join is lossy without a chase.)
        n = 2000
        lines = [b"K,A%d" % i for i in range(n)] + [b"Z,Y", b"Z,Y,Q", b""]
        lines += [b"K->" + b",".join(b"A%d" % i for i in range(n)), b"Z->K"]
        write(self.path("in.txt"), b"\n".join(lines) + b"\n")
        status, out, err = self.run_limited(["--json", "in.txt"], 20 * 2 ** 20)
        self.assertEqual(status, 2)
        self.assertEqual(err, b"preservation_explain: out of memory writing "
                              b"the report on 'in.txt'\n")
        # What was written is a JSON document's start, which no JSON reader
        # takes for a whole one.
        self.assertTrue(out.startswith(b'{"attributes":['))
        with self.assertRaises(ValueError):
            json.loads(out)

    def test_peak_memory_is_linear_whatever_the_report(self):
        if OPTIONS.wrapper or os.environ.get("PC_SANITIZED"):
            self.skipTest("the process measured is not the explainer alone")
        shapes = [("lost", chain_into_a_missing_name(2500), 5000),
                  ("proofs", chain_with_long_proofs(2500), 4999)]
        for name, data, dependencies in shapes:
            write(self.path("in.txt"), data)
            limit = 30 * len(data) + 64 * 2 ** 20
            for args in (["in.txt"], ["--all", "in.txt"], ["--json", "in.txt"],
                         ["--proofs", "in.txt"], ["--json", "--proofs", "in.txt"]):
                with self.subTest(shape=name, args=args):
                    status, out, err = self.run_limited(args, limit)
                    self.assertIn(status, (0, 1), err)
                    if args[0] == "--json":
                        report = json.loads(out)
                        self.assertEqual(len(report["dependencies"]), dependencies)
                    elif args[0] != "--all":
                        # Shortened: bounded whatever the input's size.
                        self.assertLess(len(out), 10 ** 6)


def wait_for(predicate, timeout=20.0):
    """Polls until predicate() is true; returns whether it became true."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.005)
    return predicate()


def file_holds(path, data):
    try:
        return read(path) == data
    except FileNotFoundError:
        return False


@unittest.skipIf(sys.platform == "win32", "POSIX signals and FIFOs")
class FaultTest(ToolTestCase):
    """The files' state when the input arrives slowly, the process is killed,
    or the input is very large."""

    @posix_only("FIFOs")
    def test_echo_grows_line_by_line_from_a_slow_fifo(self):
        fifo = self.path("in.fifo")
        out = self.path("out.txt")
        os.mkfifo(fifo)
        process = subprocess.Popen(command([fifo, out]), cwd=self.dir,
                                   stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            with open(fifo, "wb", buffering=0) as writer:
                echoed = b""
                for line in [b"A,B\n", b"B,C\n", b"\n", b"A->B\n", b"B->C\n"]:
                    writer.write(line)
                    echoed += line
                    self.assertTrue(wait_for(lambda: file_holds(out, echoed)),
                                    "echo of %r did not appear before more input" % line)
            self.assertEqual(process.wait(timeout=60), 0)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.assertEqual(process.stderr.read(), b"")
        process.stderr.close()
        self.assertEqual(read(out), b"A,B\nB,C\n\nA->B\nB->C\n\n" + VERDICT + b"\n")

    @posix_only("POSIX signals and FIFOs")
    def test_sigterm_before_the_verdict_leaves_the_whole_echo_and_no_verdict(self):
        # The writer keeps the FIFO open, so the tool has echoed every line
        # and waits for more: killed there, however fast its test would be.
        fifo = self.path("in.fifo")
        out = self.path("out.txt")
        os.mkfifo(fifo)
        data = b"A,B\nB,C\n\nA->B\nB->C\n"
        process = subprocess.Popen(command([fifo, out]), cwd=self.dir,
                                   stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            with open(fifo, "wb", buffering=0) as writer:
                writer.write(data)
                self.assertTrue(wait_for(lambda: file_holds(out, data)))
                self.assertIsNone(process.poll(), "the run ended before it could be killed")
                process.send_signal(signal.SIGTERM)
                self.assertEqual(process.wait(timeout=60), -signal.SIGTERM)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.assertEqual(read(out), data)

    @posix_only("memory figures from getrusage")
    def test_a_single_line_of_100_mb(self):
        line = b"A" * (100 * 1000 * 1000)
        write(self.path("in.txt"), line)
        run, peak = run_measured(["in.txt", "out.txt"], self.dir)
        self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))
        self.assertEqual(read(self.path("out.txt")), line + b"\n\n" + VERDICT + b"\n")
        report_peak_memory("single line of 100 MB", len(line), peak)

    @posix_only("memory figures from getrusage")
    def test_two_million_short_lines(self):
        components = b"".join(b"A%d,B%d\n" % (i, i) for i in range(1000000))
        dependencies = b"".join(b"A%d->B%d\n" % (i, i) for i in range(999999))
        data = components + b"\n" + dependencies
        write(self.path("in.txt"), data)
        run, peak = run_measured(["in.txt", "out.txt"], self.dir)
        self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))
        self.assertEqual(read(self.path("out.txt")), data + b"\n" + VERDICT + b"\n")
        report_peak_memory("2 million short lines", len(data), peak)


def run_measured(args, cwd):
    """Runs the tool to its end and returns (Run, its peak memory in KiB):
    a figure for the record, printed, not asserted."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command(args), cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return Run(process.returncode, out.read(), err.read()), usage.ru_maxrss


def report_peak_memory(what, input_bytes, peak_kib):
    sys.stderr.write("\n  [%s: input %.1f MB, peak memory %.1f MiB, %.1f x the input]\n"
                     % (what, input_bytes / 1e6, peak_kib / 1024,
                        peak_kib * 1024 / input_bytes))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the executable to test")
    parser.add_argument("--explainer", required=True,
                        help="the preservation_explain executable to test")
    parser.add_argument("--grader", required=True,
                        help="the preservation_grade executable to test")
    parser.add_argument("--discover", required=True,
                        help="the preservation_discover executable to test")
    parser.add_argument("--wrapper", default="",
                        help="command that runs the executable, such as wine")
    parser.add_argument("--platform", choices=["posix", "windows"], default="posix")
    args, rest = parser.parse_known_args()
    OPTIONS.tool = os.path.abspath(args.tool)
    OPTIONS.explainer = os.path.abspath(args.explainer)
    OPTIONS.grader = os.path.abspath(args.grader)
    OPTIONS.discover = os.path.abspath(args.discover)
    OPTIONS.wrapper = shlex.split(args.wrapper)
    OPTIONS.platform = args.platform
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
