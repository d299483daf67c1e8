#!/usr/bin/env python3
"""The JSON report against its schema, docs/report.schema.json.

Validates every golden JSON report, then the reports of random inputs in
every detail (--json, --json --brief, --json --proofs) and both languages,
with Debian's python3-jsonschema. Beyond what a schema can say, every
index must point into the list it indexes.

With --discover, the same for preservation_discover's reports of random
tables, against docs/discover.schema.json and docs/data_check.schema.json.

  schema_test.py --explainer build/preservation_explain
                 [--discover build/preservation_discover] [--wrapper CMD]
"""

import argparse
import glob
import json
import os
import random
import shlex
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import wrapped_run  # noqa: E402

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OPTIONS = argparse.Namespace(explainer=None, discover=None, wrapper=[])

NAMES = ["A", "B", "C", "D", "E", "AB", "", " x", "\xe1"]


def schema():
    with open(os.path.join(ROOT, "docs", "report.schema.json"), encoding="utf-8") as f:
        return json.load(f)


def random_input(rng):
    """Up to 5 components and 7 dependencies over a few names, now and then
    with the textbook slips the warnings are for."""
    def names(most):
        return ",".join(rng.sample(NAMES, rng.randint(1, most)))
    lines = [names(4) for _ in range(rng.randint(0, 5))]
    if rng.random() < 0.2:
        lines.append("# note")
    lines.append("")
    lines += [names(2) + "->" + names(3) for _ in range(rng.randint(0, 7))]
    if rng.random() < 0.2:
        lines.append("AB->C")
    return ("\n".join(lines) + "\n").encode("utf-8")


def indices_in_range(report):
    """The indices of a report that point outside their lists."""
    names = len(report["attributes"])
    components = len(report["components"])
    # Steps may apply the dependencies that the functional and multivalued
    # ones imply, numbered after the dependencies.
    dependencies = len(report["dependencies"]) + len(
        (report["multivalued"] or {}).get("implied", []))
    bad = []

    def names_ok(where, items):
        if items is not None and any(k >= names for k in items):
            bad.append(where)

    for c in report["components"]:
        names_ok("component names", c["names"])
        for key in c["keys"] or []:
            names_ok("key", key)
        if c["violation"]:
            names_ok("violation", c["violation"]["lhs"] + [c["violation"]["rhs"]])
    for d in report["dependencies"]:
        for key in ("lhs", "rhs", "reached", "missing", "repair"):
            names_ok(key, d[key])
        for step in d.get("proof") or []:
            if step["component"] >= components:
                bad.append("proof component")
    join = report["join"] or {"proof": None, "complete_row": None,
                              "repair": None, "underivable": None}
    for step in join["proof"] or []:
        if step["dependency"] >= dependencies or step["second"] >= components:
            bad.append("chase step")
        if step["first"] >= step["second"]:
            bad.append("chase step rows")
    if join["complete_row"] is not None and join["complete_row"] >= components:
        bad.append("complete row")
    names_ok("join repair", join["repair"])
    names_ok("underivable", join["underivable"])
    for closure in report["closures"]:
        names_ok("closure", (closure["of"] or []) + (closure["closure"] or []))
        for step in closure["steps"] or []:
            names_ok("closure step", step["adds"])
            if step["dependency"] >= dependencies:
                bad.append("closure step dependency")
    cover = report["cover"] or {"minimal": [], "canonical": [], "steps": []}
    for d in cover["minimal"] + cover["canonical"]:
        names_ok("cover", d["lhs"] + d["rhs"])
    for step in cover["steps"] or []:
        if "dependency" in step and step["dependency"] >= dependencies:
            bad.append("cover step dependency")
        names_ok("cover step", step.get("derived", []) + step.get("lhs", []))
    synthesis = report["synthesis"] or {"components": [], "steps": []}
    for component in synthesis["components"]:
        names_ok("synthesis", component)
    for step in synthesis["steps"] or []:
        names_ok("synthesis step", step["names"] + step.get("within", []))
    return bad


class SchemaTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.validator = jsonschema.Draft202012Validator(schema())
        jsonschema.Draft202012Validator.check_schema(schema())

    def check(self, report):
        errors = sorted(self.validator.iter_errors(report),
                        key=lambda e: [str(p) for p in e.path])
        self.assertEqual([e.message for e in errors], [])
        self.assertEqual(indices_in_range(report), [])

    def test_golden_reports_follow_the_schema(self):
        files = sorted(set(glob.glob(os.path.join(HERE, "*.json"))) -
                       set(glob.glob(os.path.join(HERE, "grade*.json"))))
        files += sorted(glob.glob(os.path.join(HERE, "exercises", "*", "solution.json")))
        self.assertTrue(files)
        for path in files:
            if path.endswith("solution.json"):
                # A generated exercise's solution: the explainer's reports
                # of the exercise and of the decomposition to judge.
                with open(path, encoding="utf-8") as f:
                    solution = json.load(f)
                with self.subTest(report=path):
                    self.assertEqual(sorted(solution), ["decomposition", "exercise"])
                    for report in solution.values():
                        self.check(report)
                continue
            with self.subTest(report=os.path.basename(path)):
                # One report a line: a single report, or a batch's.
                with open(path, encoding="utf-8") as f:
                    for line in f:
                        self.check(json.loads(line))

    def test_golden_grades_follow_the_grade_schema(self):
        with open(os.path.join(ROOT, "docs", "grade.schema.json"), encoding="utf-8") as f:
            grades = json.load(f)
        jsonschema.Draft202012Validator.check_schema(grades)
        validator = jsonschema.Draft202012Validator(grades)
        files = sorted(set(glob.glob(os.path.join(HERE, "grade*.json"))) -
                       set(glob.glob(os.path.join(HERE, "grade_gradescope*.json"))))
        self.assertTrue(files)
        for path in files:
            with self.subTest(report=os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    report = json.load(f)
                self.assertEqual([e.message for e in validator.iter_errors(report)], [])
                # Points, where asked, are the weights of what holds.
                for answer in report["answers"]:
                    if "points" in answer:
                        self.assertLessEqual(answer["points"], answer["max_points"])
                        self.assertEqual(answer["points"] == answer["max_points"],
                                         answer["pass"])
                # Every criterion asked, and only those, for every answer.
                for answer in report["answers"]:
                    self.assertEqual(sorted(answer["criteria"]), sorted(report["expected"]))
                    self.assertEqual(answer["pass"],
                                     all(c["pass"] for c in answer["criteria"].values()))

    def test_gradescope_results_have_the_autograders_keys(self):
        # Gradescope's results.json: a score, and a test per criterion,
        # each with its own score, maximum and output.
        files = sorted(glob.glob(os.path.join(HERE, "grade_gradescope*.json")))
        self.assertTrue(files)
        for path in files:
            with self.subTest(report=os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    results = json.load(f)
                self.assertEqual(sorted(results), ["max_score", "score", "tests"])
                for test in results["tests"]:
                    self.assertEqual(sorted(test), ["max_score", "name", "output", "score"])
                    self.assertIn(test["score"], [0, test["max_score"]])
                self.assertEqual(results["score"], sum(t["score"] for t in results["tests"]))
                self.assertEqual(results["max_score"],
                                 sum(t["max_score"] for t in results["tests"]))

    def test_reports_of_random_inputs_follow_the_schema(self):
        rng = random.Random(20261217)
        details = [["--json"], ["--json", "--brief"], ["--json", "--proofs"],
                   ["--json", "--lang=hu"], ["--json", "--cover", "--synthesize", "--project", "--decompose"],
                   ["--json", "--brief", "--cover", "--synthesize", "--decompose"]]
        for case in range(150):
            data = random_input(rng)
            args = details[case % len(details)]
            with self.subTest(input=data, args=args):
                status, out, err = wrapped_run.run(
                    [OPTIONS.explainer] + args + ["-"], OPTIONS.wrapper,
                    stdin=data, timeout=60)
                self.assertIn(status, (0, 1), err)
                self.assertTrue(out, "status %d and no report; stderr: %r" % (status, err))
                self.check(json.loads(out.decode("utf-8")))


    def test_reports_of_random_tables_follow_their_schemas(self):
        if not OPTIONS.discover:
            self.skipTest("no --discover")
        validators = {}
        for name in ("discover", "data_check"):
            with open(os.path.join(ROOT, "docs", name + ".schema.json"), encoding="utf-8") as f:
                validators[name] = jsonschema.Draft202012Validator(json.load(f))
        rng = random.Random(20270103)
        values = ["", "x", "y", "\"q,\"\"\"", "\xe1"]
        for case in range(40):
            width = rng.randint(1, 5)
            lines = [",".join("c%d" % c for c in range(width))]
            lines += [",".join(rng.choice(values) for _ in range(width))
                      for _ in range(rng.randint(0, 12))]
            table = ("\n".join(lines) + "\n").encode("utf-8")
            design = "%s\n\nc0->c%d\n" % (",".join("c%d" % c for c in range(width)),
                                           rng.randrange(width))
            with open(os.path.join(self.dir, "t.csv"), "wb") as f:
                f.write(table)
            with open(os.path.join(self.dir, "d.txt"), "w") as f:
                f.write(design)
            for args, schema_name, statuses in [
                    (["--json", "t.csv"], "discover", (0,)),
                    (["--json", "--error=0.2", "t.csv"], "discover", (0,)),
                    (["--check", "--json", "d.txt", "t.csv"], "data_check", (0, 1))]:
                with self.subTest(table=table, args=args):
                    status, out, err = wrapped_run.run(
                        [OPTIONS.discover] + args, OPTIONS.wrapper, cwd=self.dir,
                        timeout=60)
                    self.assertIn(status, statuses, err)
                    report = json.loads(out.decode("utf-8"))
                    errors = [e.message for e in validators[schema_name].iter_errors(report)]
                    self.assertEqual(errors, [])

    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--explainer", required=True)
    parser.add_argument("--discover", default=None)
    parser.add_argument("--wrapper", default="")
    args, rest = parser.parse_known_args()
    OPTIONS.explainer = args.explainer
    OPTIONS.discover = args.discover and os.path.abspath(args.discover)
    OPTIONS.wrapper = shlex.split(args.wrapper)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
