#!/usr/bin/python3
"""Times the page against the native executable on the same file.

  /usr/bin/python3 bench/web_bench.py PAGE NATIVE_TOOL FILE...

For each file: the page's time from choosing the file to the verdict on
screen (the worker reads the file's bytes, runs the checker and the
explainer, and the page renders the answer), against preservation_check's
whole run; each the best of three, alternating. Also the longest task on
the page's own thread meanwhile (a PerformanceObserver on long tasks,
which reports tasks of 50 ms and more): how long the page could not answer
input.
"""

import os
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def main():
    page, tool, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp()
    for flag in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.get("file://" + os.path.abspath(page))
    status = lambda: driver.find_element(By.ID, "status").text
    while not status().startswith("Checked"):
        time.sleep(0.01)
    driver.execute_script("""
        window.longestTask = 0;
        new PerformanceObserver((list) => {
          for (const e of list.getEntries())
            window.longestTask = Math.max(window.longestTask, e.duration);
        }).observe({ entryTypes: ["longtask"] });""")
    print("| file | native (ms) | page (ms) | page / native | longest page stall (ms) |")
    print("|---|---|---|---|---|")
    out = tempfile.mktemp()
    for path in files:
        native, web, stall = [], [], 0
        for _ in range(3):
            start = time.perf_counter()
            subprocess.check_call([tool, path, out])
            native.append(time.perf_counter() - start)
            driver.execute_script("document.getElementById('status').textContent = '';"
                                  "document.getElementById('file').value = '';"
                                  "window.longestTask = 0;")
            start = time.perf_counter()
            driver.find_element(By.ID, "file").send_keys(os.path.abspath(path))
            while not status().startswith("Checked"):
                time.sleep(0.005)
            web.append(time.perf_counter() - start)
            time.sleep(0.2)  # the observer reports after the task
            stall = max(stall, driver.execute_script("return window.longestTask"))
        print("| %s | %.0f | %.0f | %.1f | %s |" % (
            os.path.basename(path), min(native) * 1e3, min(web) * 1e3,
            min(web) / min(native), "%.0f" % stall if stall else "< 50"))
    driver.quit()


if __name__ == "__main__":
    main()
