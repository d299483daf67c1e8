#!/usr/bin/env python3
"""The Markdown and LaTeX golden reports are what their readers take them
for: every NAME.tex compiles with pdflatex as the body of a document with
the preamble its first lines ask for, in outline fonts whose text a PDF
reader copies as written (pdftotext finds the Hungarian letters), and
every NAME.md renders to HTML with Python-Markdown (with its tables
extension) and with CommonMark's cmark, with a table wherever the
Markdown has one, no pipe row left as text, and no line break that either
renderer shows as a backslash or runs together.

  formats_test.py [--pdflatex pdflatex] [--cmark cmark] [--pdftotext pdftotext]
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
CMARK = "cmark"
PDFTOTEXT = "pdftotext"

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
                    # Outline fonts: the text copies as written, Hungarian
                    # letters and all (bitmap fonts give "függ®ség").
                    self.assertIn(r"\usepackage{lmodern}", packages)
                    text = subprocess.run(
                        [PDFTOTEXT, "-enc", "UTF-8", "report.pdf", "-"], cwd=folder,
                        stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
                    text = re.sub(r"\s+", " ", text.replace("-\n", ""))
                    for word in ["függőségőrző", "attribútum"]:
                        if word in fragment:
                            self.assertIn(word, text)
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
                # Both renderers: no backslash left at a line's end, and each
                # sentence of the summary (the lines before the first
                # heading) a paragraph of its own, none run together.
                summary = text.split("\n## ", 1)[0]
                sentences = [line for line in summary.splitlines() if line.strip()]
                common = subprocess.run([CMARK], input=text.encode("utf-8"),
                                        stdout=subprocess.PIPE,
                                        check=True).stdout.decode("utf-8")
                for rendered in [page, common]:
                    lines = html.unescape(re.sub(r"<[^>]+>", "", rendered)).splitlines()
                    self.assertEqual([line for line in lines if line.endswith("\\")], [])
                    head = rendered.split("<h2>", 1)[0]
                    self.assertEqual(head.count("<p>"), len(sentences), head)
                # The headings are headings, not text with hashes.
                self.assertEqual(page.count("<h2>"), len(re.findall(r"^## ", text, re.M)))
                self.assertEqual(page.count("<h3>"), len(re.findall(r"^### ", text, re.M)))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdflatex", default="pdflatex")
    parser.add_argument("--cmark", default="cmark")
    parser.add_argument("--pdftotext", default="pdftotext")
    args, rest = parser.parse_known_args()
    PDFLATEX, CMARK, PDFTOTEXT = args.pdflatex, args.cmark, args.pdftotext
    unittest.main(argv=[sys.argv[0]] + rest)
