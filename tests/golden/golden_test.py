#!/usr/bin/env python3
"""Golden reports: what people read, compared byte for byte.

Runs each case of cases.txt from the repository's root and compares its
standard output with the file of the case's name, its standard error with
NAME.stderr (empty when there is no such file) and its exit status with the
case's line of exit_status.txt; then checks that every example in README.md
and docs/*.md that starts with "$ preservation_explain" or
"$ preservation_grade" shows exactly what the program writes.

  golden_test.py --tool build/preservation_check \
      --explainer build/preservation_explain \
      --grader build/preservation_grade [--regenerate]

Each report for a person of the explainer and the grader (a case NAME.txt
that ends with status 0 or 1 and is no help text) is also pinned as
Markdown, NAME.md, and as LaTeX, NAME.tex, written with --format; and the
exercises of exercises.txt are generated into a fresh folder and compared
with the files of their folder, file by file.

--regenerate rewrites the golden files, and the output shown in the
documented examples, from the current build instead of comparing; review
the diff before committing it.
"""

import argparse
import glob
import json
import os
import re
import shlex
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import wrapped_run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OPTIONS = argparse.Namespace(tool=None, explainer=None, grader=None, wrapper=[],
                             platform="posix", regenerate=False)


def run(args, with_stderr=False):
    """The program's exit status and standard output (and with with_stderr,
    its standard error too), with POSIX line ends. Leading NAME=VALUE
    arguments are the run's language variables."""
    variables = {}
    while args and re.match(r"\A(LANGUAGE|LC_ALL|LC_MESSAGES|LANG)=", args[0]):
        name, _, value = args[0].partition("=")
        variables[name] = value
        args = args[1:]
    program = OPTIONS.explainer
    if args and args[0] == "preservation_check":
        program, args = OPTIONS.tool, args[1:]
    elif args and args[0] == "preservation_grade":
        program, args = OPTIONS.grader, args[1:]
    elif args and args[0] == "preservation_explain":
        args = args[1:]
    # English unless the case asks for another language by --lang.
    env = {k: v for k, v in os.environ.items()
           if k not in ("LANGUAGE", "LC_MESSAGES", "LANG")}
    env["LC_ALL"] = "C.UTF-8"
    if variables:
        del env["LC_ALL"]
        env.update(variables)
    status, out, err = wrapped_run.run([program] + args, OPTIONS.wrapper,
                                       cwd=ROOT, env=env)
    if OPTIONS.platform == "windows":
        out = out.replace(b"\r\n", b"\n")
        err = err.replace(b"\r\n", b"\n")
    if with_stderr:
        return status, out, err
    return status, out


STATUS_FILE = os.path.join(HERE, "exit_status.txt")
STATUS_HEADER = ("# The exit status of each golden case: NAME STATUS. Rewritten by\n"
                 "# golden_test.py --regenerate.\n")


def expected_statuses():
    statuses = {}
    with open(STATUS_FILE, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, status = line.split()
                statuses[name] = int(status)
    return statuses


def cases():
    with open(os.path.join(HERE, "cases.txt"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, *args = shlex.split(line)
                yield name, args


def formatted_cases(statuses):
    """(name, args) of the Markdown and LaTeX twins of each report for a
    person: NAME.md and NAME.tex beside NAME.txt."""
    for name, args in cases():
        if (not name.endswith(".txt") or "help" in name
                or statuses.get(name, 2) > 1 or "preservation_check" in args):
            continue
        stem = name[:-len(".txt")]
        yield stem + ".md", ["--format=markdown"] + args
        yield stem + ".tex", ["--format=latex"] + args


def with_option(args, option):
    """args with option after the program's name and the language
    variables, where the command line takes it."""
    k = 0
    while k < len(args) and ("=" in args[k] and not args[k].startswith("-")):
        k += 1
    if k < len(args) and args[k] in ("preservation_check", "preservation_explain",
                                     "preservation_grade"):
        k += 1
    return args[:k] + [option] + args[k:]


EXERCISES = os.path.join(HERE, "exercises.txt")


def exercises():
    """(folder, options) of each line of exercises.txt."""
    with open(EXERCISES, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, *args = shlex.split(line)
                yield name, args


def pretty_json(data, indent=""):
    """JSON as the documents show it: whatever fits a line of 76 on one
    line, else an object's keys, or a list's items, one per line, in the
    report's order."""
    inner = indent + "  "
    flat = json.dumps(data, ensure_ascii=False, separators=(", ", ": "))
    if len(indent) + len(flat) <= 76:
        return flat
    if isinstance(data, dict):
        if not data:
            return "{}"
        items = [f"{inner}{json.dumps(k, ensure_ascii=False)}: {pretty_json(v, inner)}"
                 for k, v in data.items()]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    if isinstance(data, list) and any(isinstance(v, (dict, list)) for v in data):
        items = [inner + pretty_json(v, inner) for v in data]
        return "[\n" + ",\n".join(items) + "\n" + indent + "]"
    return json.dumps(data, ensure_ascii=False, separators=(", ", ": "))


def documented_examples():
    """(file, command, shown output) for each "$ preservation_explain" or
    "$ preservation_grade" block of the README and the documents. A --json example shows the
    report pretty-printed (pretty_json) and is compared as JSON."""
    for path in [os.path.join(ROOT, "README.md")] + sorted(
            glob.glob(os.path.join(ROOT, "docs", "*.md"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for block in re.findall(r"^```\n(.*?)^```$", text, re.S | re.M):
            first, _, rest = block.partition("\n")
            if first.startswith(("$ preservation_explain ", "$ preservation_grade ")):
                yield os.path.relpath(path, ROOT), first[2:], rest.encode("utf-8")


class GoldenTest(unittest.TestCase):
    def assert_golden(self, path, out, what=None):
        """out equals the golden file at path, byte for byte; with
        --regenerate, becomes it."""
        if OPTIONS.regenerate:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(out)
            return
        with open(path, "rb") as f:
            expected = f.read()
        self.assertEqual(out.decode("utf-8", "backslashreplace"),
                         expected.decode("utf-8", "backslashreplace"), what)
        self.assertEqual(out, expected, what)

    def test_reports_equal_their_golden_files(self):
        statuses = {} if OPTIONS.regenerate else expected_statuses()
        for name, args in cases():
            with self.subTest(case=name):
                status, out, err = run(args, with_stderr=True)
                path = os.path.join(HERE, name)
                self.assert_golden(path, out)
                if OPTIONS.regenerate:
                    if err:
                        with open(path + ".stderr", "wb") as f:
                            f.write(err)
                    elif os.path.exists(path + ".stderr"):
                        os.remove(path + ".stderr")
                    statuses[name] = status
                    continue
                expected_err = b""
                if os.path.exists(path + ".stderr"):
                    with open(path + ".stderr", "rb") as f:
                        expected_err = f.read()
                self.assertEqual(err.decode("utf-8", "backslashreplace"),
                                 expected_err.decode("utf-8", "backslashreplace"))
                self.assertEqual(status, statuses.get(name), "exit status")
        if OPTIONS.regenerate:
            with open(STATUS_FILE, "w", encoding="utf-8") as f:
                f.write(STATUS_HEADER)
                for name, status in statuses.items():
                    f.write(f"{name} {status}\n")

    def test_markdown_and_latex_reports_equal_their_golden_files(self):
        statuses = expected_statuses() if not OPTIONS.regenerate else {}
        if OPTIONS.regenerate:
            for name, args in cases():
                statuses[name] = run(args)[0]
        for name, args in formatted_cases(statuses):
            option, rest = args[0], args[1:]
            with self.subTest(case=name):
                _, out = run(with_option(rest, option))
                self.assert_golden(os.path.join(HERE, name), out)

    def test_exercises_are_the_same_bytes_from_the_same_seed(self):
        for folder, args in exercises():
            with self.subTest(exercise=folder):
                # A folder of the checkout's, named relatively, as every
                # case names its files (so that Wine finds it too).
                made = os.path.relpath(tempfile.mkdtemp(prefix="exercise-", dir=ROOT), ROOT)
                try:
                    status, _, err = run(["preservation_grade"] + args + [made],
                                         with_stderr=True)
                    self.assertEqual((status, err), (0, b""))
                    expected_dir = os.path.join(HERE, "exercises", folder)
                    names = sorted(os.listdir(os.path.join(ROOT, made)))
                    sheets = (["question.md", "question.tex", "question.txt"]
                              if "--question" in args else [])
                    self.assertEqual(names, sorted(["decomposition.txt", "exercise.txt",
                                                    "solution.json", "solution.txt"] +
                                                   sheets))
                    for name in names:
                        with open(os.path.join(ROOT, made, name), "rb") as f:
                            out = f.read()
                        self.assert_golden(os.path.join(expected_dir, name), out, name)
                finally:
                    shutil.rmtree(os.path.join(ROOT, made))

    def test_hungarian_reports_hold_no_english(self):
        # An English text in a Hungarian report is one that was never
        # marked for translation: English words that no Hungarian text has.
        english = re.compile(r"\b(the|and|of|line|rows?|more|components?|dependency|"
                             r"dependencies|shown|warning|lost|Keys?|Repair|Missing|"
                             r"Counterexample|Verdict|Read|Join|usage)\b")
        for name, args in cases():
            if ".hu." not in name:
                continue
            with self.subTest(case=name):
                _, out = run(args)
                text = out.decode("utf-8")
                if name.endswith(".json"):
                    text = " ".join(w["message"] for w in json.loads(text)["warnings"])
                # Options and file names are the same in every language.
                text = re.sub(r"--\S+|\S+/\S+", "", text)
                self.assertEqual(english.findall(text), [])

    def test_documented_examples_are_what_the_explainer_writes(self):
        examples = list(documented_examples())
        self.assertTrue(examples)
        for path, command, shown in examples:
            with self.subTest(document=path, command=command):
                _, out = run(shlex.split(command))
                as_json = "--json" in shlex.split(command)
                if as_json:
                    out = (pretty_json(json.loads(out)) + "\n").encode("utf-8")
                if OPTIONS.regenerate:
                    # The block's command line stays; its output is replaced.
                    full = os.path.join(ROOT, path)
                    with open(full, encoding="utf-8") as f:
                        text = f.read()
                    old = "```\n$ " + command + "\n" + shown.decode("utf-8") + "```"
                    new = "```\n$ " + command + "\n" + out.decode("utf-8") + "```"
                    with open(full, "w", encoding="utf-8") as f:
                        f.write(text.replace(old, new, 1))
                    continue
                if as_json:
                    self.assertEqual(json.loads(out), json.loads(shown))
                    continue
                self.assertEqual(out.decode("utf-8", "backslashreplace"),
                                 shown.decode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--explainer", required=True)
    parser.add_argument("--grader", required=True)
    parser.add_argument("--wrapper", default="")
    parser.add_argument("--platform", default="posix")
    parser.add_argument("--regenerate", action="store_true")
    args, rest = parser.parse_known_args()
    OPTIONS.tool = os.path.abspath(args.tool)
    OPTIONS.explainer = os.path.abspath(args.explainer)
    OPTIONS.grader = os.path.abspath(args.grader)
    OPTIONS.wrapper = shlex.split(args.wrapper)
    OPTIONS.platform = args.platform
    OPTIONS.regenerate = args.regenerate
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
