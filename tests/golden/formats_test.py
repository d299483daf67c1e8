#!/usr/bin/env python3
"""The Markdown and LaTeX golden reports are what their readers take them
for: every NAME.tex compiles with pdflatex as the body of a document with
the preamble its first lines ask for, and every NAME.md renders to HTML
(Python-Markdown, with its tables extension) with a table wherever the
Markdown has one and no pipe row left as text.

  formats_test.py [--pdflatex pdflatex]
"""

import argparse
import glob
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import markdown

HERE = os.path.dirname(os.path.abspath(__file__))
PDFLATEX = "pdflatex"

DOCUMENT = r"""\documentclass{article}
%s
\begin{document}
\input{fragment}
\end{document}
"""


def preamble(fragment):
    """The packages the fragment's leading comment lines name."""
    lines = []
    for line in fragment.splitlines():
        if not line.startswith("%"):
            break
        m = re.match(r"%\s+(\\usepackage.*)", line)
        if m:
            lines.append(m.group(1))
    return "\n".join(lines)


class LatexTest(unittest.TestCase):
    def test_every_latex_report_compiles(self):
        files = sorted(glob.glob(os.path.join(HERE, "*.tex")))
        self.assertTrue(files)
        for path in files:
            with self.subTest(report=os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    fragment = f.read()
                packages = preamble(fragment)
                self.assertIn(r"\usepackage[T1]{fontenc}", packages)
                folder = tempfile.mkdtemp()
                try:
                    with open(os.path.join(folder, "fragment.tex"), "w",
                              encoding="utf-8") as f:
                        f.write(fragment)
                    with open(os.path.join(folder, "report.tex"), "w",
                              encoding="utf-8") as f:
                        f.write(DOCUMENT % packages)
                    done = subprocess.run(
                        [PDFLATEX, "-interaction=nonstopmode", "-halt-on-error",
                         "-no-shell-escape", "report.tex"],
                        cwd=folder, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT, timeout=120)
                    log = done.stdout.decode("utf-8", "replace")
                    errors = [line for line in log.splitlines() if line.startswith("!")]
                    self.assertEqual(done.returncode, 0, "\n".join(errors) or log[-2000:])
                    self.assertTrue(os.path.exists(os.path.join(folder, "report.pdf")))
                finally:
                    shutil.rmtree(folder)


class MarkdownTest(unittest.TestCase):
    def test_every_markdown_report_renders_its_tables(self):
        files = sorted(glob.glob(os.path.join(HERE, "*.md")))
        self.assertTrue(files)
        for path in files:
            with self.subTest(report=os.path.basename(path)):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                page = markdown.markdown(text, extensions=["tables", "fenced_code"])
                tables = len(re.findall(r"^\|---", text, re.M))
                self.assertEqual(page.count("<table>"), tables)
                # Outside tables and code, no pipe row is left as text.
                outside = re.sub(r"<table>.*?</table>|<pre>.*?</pre>", "", page,
                                 flags=re.S)
                plain = html.unescape(re.sub(r"<[^>]+>", "", outside))
                self.assertEqual(re.findall(r"^\|.*\|$", plain, re.M), [])
                # The headings are headings, not text with hashes.
                self.assertEqual(page.count("<h2>"), len(re.findall(r"^## ", text, re.M)))
                self.assertEqual(page.count("<h3>"), len(re.findall(r"^### ", text, re.M)))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdflatex", default="pdflatex")
    args, rest = parser.parse_known_args()
    PDFLATEX = args.pdflatex
    unittest.main(argv=[sys.argv[0]] + rest)
