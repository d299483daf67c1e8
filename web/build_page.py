#!/usr/bin/env python3
"""Assembles the page into one self-contained HTML file.

  build_page.py WEB_DIR MODULE_JS OUTPUT_HTML

Inlines the style sheet, the script and the worker (the module compiled
with -sSINGLE_FILE, whose WebAssembly is embedded in it, followed by
worker.js), so that the page works opened from file:// with no server.
"""

import os
import sys


def main():
    web, module, output = sys.argv[1:4]
    read = lambda path: open(path, encoding="utf-8").read()
    page = read(os.path.join(web, "index.html"))
    # Inside a script element only "</script" could end it early.
    worker = (read(module) + "\n" + read(os.path.join(web, "worker.js"))).replace(
        "</script", "<\\/script")
    app = read(os.path.join(web, "app.js")).replace("</script", "<\\/script")
    for marker, text in (("/*STYLE*/", read(os.path.join(web, "style.css"))),
                         ("/*WORKER*/", worker), ("/*APP*/", app)):
        assert page.count(marker) == 1, marker
        page = page.replace(marker, text)
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
