// The page: reads the input, hands its bytes to the worker, and lays out
// the report the C++ made. Every sentence and every name it shows comes
// from there, its own labels and status lines too, in the language chosen;
// it decides nothing about wording or quoting.
"use strict";

const $ = (id) => document.getElementById(id);
const workerSource = URL.createObjectURL(
    new Blob([$("worker-source").textContent], { type: "text/javascript" }));

// The bytes to check: a file's exactly as read, or the text area's.
let fileBytes = null;
let outputBytes = null;
// The largest file the page checks: the core needs about 30 bytes of
// memory per input byte, and a page's WebAssembly memory ends at 4 GiB.
const kMaxFileBytes = 64 * 1024 * 1024;
// A larger file is shown by its start; the check still takes every byte.
const kPreviewBytes = 64 * 1024;
// One run at a time: a request made during a run waits for its end, and
// only the latest such request runs.
let running = false;
let pending = false;
let worker = null;

// The page's texts in the chosen language, from the C++ catalogs; null
// until the worker has sent them.
let texts = null;
const kLanguageKey = "preservation_check.language";
const kLanguages = { en: 0, hu: 1 };

// The language: the one chosen on this page before, else the first of the
// browser's preferred languages that the page has, else English.
function preferredLanguage() {
  let stored = null;
  try { stored = localStorage.getItem(kLanguageKey); } catch (e) { /* no storage */ }
  if (stored in kLanguages) return stored;
  for (const tag of navigator.languages || [navigator.language || ""]) {
    const code = tag.toLowerCase().split("-")[0];
    if (code in kLanguages) return code;
  }
  return "en";
}

// A text with its %s, or %1$s, %2$s, ..., filled in, as the C++ fills them.
function say(key, ...args) {
  if (!texts) return "";
  let next = 0;
  return texts[key].replace(/%(?:(\d+)\$)?s/g,
      (_, n) => String(args[n === undefined ? next++ : Number(n) - 1]));
}

function applyTexts(json) {
  texts = JSON.parse(json);
  document.documentElement.lang = texts.code;
  for (const e of document.querySelectorAll("[data-text]"))
    e.textContent = texts[e.dataset.text];
  for (const e of document.querySelectorAll("[data-label]"))
    e.setAttribute("aria-label", texts[e.dataset.label]);
  $("input-help").textContent = say("input_help", kMaxFileBytes / 1024 / 1024);
  for (const button of document.querySelectorAll("button.more"))
    button.textContent = texts.show_more;
  for (const button of document.querySelectorAll("button.load"))
    button.textContent = texts.load_input;
}

$("language").value = preferredLanguage();
$("language").addEventListener("change", () => {
  try { localStorage.setItem(kLanguageKey, $("language").value); } catch (e) { /* no storage */ }
  // The report is in the language too: check again once the texts are in.
  askTexts(true);
});

$("file").addEventListener("change", async () => {
  const file = $("file").files[0];
  if (!file) return;
  if (file.size > kMaxFileBytes) {
    // The file read before goes too, and its text: a check that follows
    // must not check it while the page says another file was refused.
    clearResult();
    fileBytes = null;
    $("input").value = "";
    $("input").readOnly = false;
    $("edit").hidden = true;
    $("input-help").textContent = say("as_text");
    $("status").textContent = say("too_large", file.name, file.size, kMaxFileBytes);
    return;
  }
  $("status").textContent = say("reading", file.size);
  fileBytes = new Uint8Array(await file.arrayBuffer());
  // The text area shows the file's text with a byte-order mark kept (the
  // report's warning names it), so that editing and checking the text
  // checks the same bytes. A large file is shown by its start only.
  const preview = fileBytes.length > kPreviewBytes;
  const shown = preview ? fileBytes.subarray(0, kPreviewBytes) : fileBytes;
  $("input").value = new TextDecoder("utf-8", { ignoreBOM: true }).decode(shown);
  $("input").readOnly = preview;
  $("edit").hidden = !preview;
  $("input-help").textContent = preview
      ? say("preview", kPreviewBytes, fileBytes.length, file.name)
      : say("file_bytes", file.name);
  check();
});
$("input").addEventListener("input", () => { fileBytes = null; });
$("edit").addEventListener("click", () => {
  fileBytes = null;
  $("input").readOnly = false;
  $("edit").hidden = true;
  $("input-help").textContent = say("as_text");
});
$("cancel").addEventListener("click", () => {
  if (!running) return;
  pending = false;
  finish({ error: null });
});
$("form").addEventListener("submit", (event) => { event.preventDefault(); check(); });
$("input").addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) check();
});
for (const id of ["proofs", "trace", "cover", "project", "synthesize", "decompose",
                  "mvd", "decompose_fourth"])
  $(id).addEventListener("change", check);
$("closure").addEventListener("change", check);
for (const radio of document.querySelectorAll("input[name=mode]"))
  radio.addEventListener("change", check);

function check() {
  if (!texts) return;  // the first check starts when the texts are in
  if (running) {
    pending = true;
    return;
  }
  start();
}

// Removes the result and its download, so that nothing shown can belong
// to another input.
function clearResult() {
  outputBytes = null;
  $("formatted").value = "";
  $("formatted").hidden = true;
  $("result").hidden = true;
  for (const id of ["lost", "proofs-list", "join", "components", "warnings",
                    "closures", "cover-part", "projections", "synthesis",
                    "decomposition", "multivalued"])
    $(id).replaceChildren();
}

// Starts a run.
function start() {
  const bytes = fileBytes ?? new TextEncoder().encode($("input").value);
  const windows = document.querySelector("input[name=mode]:checked").value === "windows";
  running = true;
  clearResult();
  $("status").textContent = say("checking", bytes.length);
  $("check").disabled = true;
  $("cancel").hidden = false;
  document.body.setAttribute("aria-busy", "true");
  startWorker().postMessage({ bytes, windows, proofs: $("proofs").checked,
                              cover: $("cover").checked,
                              project: $("project").checked,
                              decompose: $("decompose").checked,
                              mvd: $("mvd").checked,
                              decomposeFourth: $("decompose_fourth").checked,
                              trace: $("trace").checked,
                              synthesize: $("synthesize").checked,
                              closure: $("closure").value.trim() ? $("closure").value : "",
                              language: kLanguages[texts.code] });
}

function startWorker() {
  if (!worker) {
    worker = new Worker(workerSource);
    worker.onmessage = (event) => {
      if (event.data.texts !== undefined) {
        applyTexts(event.data.texts);
        if (event.data.recheck) check();
      } else {
        finish(event.data);
      }
    };
    // A worker that dies (out of memory, say) answers nothing: say so, and
    // start a fresh one for the next run.
    worker.onerror = (event) => {
      event.preventDefault();
      finish({ error: event.message || texts.worker_stopped });
    };
  }
  return worker;
}

// Asks the worker for the page's texts in the chosen language; with
// recheck, checks the input again once they are in.
function askTexts(recheck) {
  startWorker().postMessage({ texts: kLanguages[$("language").value], recheck });
}

// Ends a run with its answer: a report, more entries of the shown report,
// a grade, or an error (null for a cancelled run).
function finish(answer) {
  if (answer.formatted !== undefined) {
    showFormatted(answer.formatted, answer.format);
    return;
  }
  if (answer.graded !== undefined) {
    renderGrade(JSON.parse(answer.graded));
    $("grade").disabled = false;
    return;
  }
  if (answer.more !== undefined) {
    appendEntries(JSON.parse(answer.more).parts[0]);
  } else if (answer.error !== undefined) {
    worker.terminate();
    worker = null;
    clearResult();
    // A grade that failed leaves no earlier grade on screen, and the next
    // one can be asked.
    $("grade-result").replaceChildren();
    $("grade").disabled = false;
    $("status").textContent = answer.error === null ? say("cancelled") :
        say("failed", answer.key ? texts[answer.key] : answer.error);
  } else {
    outputBytes = answer.output;
    render(JSON.parse(answer.report));
    // Three decimals would say 0.000 s for a fast check.
    $("status").textContent = answer.seconds < 0.001 ? say("checked_fast")
      : say("checked", answer.seconds.toLocaleString(
          texts.code, { minimumFractionDigits: 3, maximumFractionDigits: 3 }));
  }
  running = false;
  $("check").disabled = false;
  $("cancel").hidden = true;
  document.body.removeAttribute("aria-busy");
  if (pending) {
    pending = false;
    start();
  }
}

// The report as Markdown or LaTeX: shown in a box of its own, selected,
// and put on the clipboard where the browser allows it.
for (const [id, format] of [["copy-markdown", 1], ["copy-latex", 2]])
  $(id).addEventListener("click", () => {
    if (!running) startWorker().postMessage({ format });
  });

function showFormatted(text, format) {
  const box = $("formatted");
  box.value = text;
  box.hidden = false;
  box.select();
  const done = say(format === 1 ? "copied_markdown" : "copied_latex");
  $("status").textContent = say("copy_here");
  if (navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(text).then(
        () => { $("status").textContent = done; }, () => {});
}

$("download").addEventListener("click", () => {
  if (!outputBytes) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([outputBytes], { type: "application/octet-stream" }));
  link.download = "output.txt";
  document.body.appendChild(link);
  link.click();
  link.remove();
});

function element(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  for (const c of children) e.append(c);
  return e;
}

// A report's text with each arrow "->" kept on one line: a browser may
// break a line after a hyphen.
function prose(text) {
  const parts = text.split("->");
  const nodes = [parts[0]];
  for (let k = 1; k < parts.length; ++k)
    nodes.push(element("span", { class: "arrow" }, "->"), parts[k]);
  return nodes;
}

function table(t) {
  return element("div", { class: "scroll" }, element("table", {},
      element("caption", {}, t.caption),
      element("tr", {}, element("th", { scope: "col" }, t.row_heading),
          ...t.columns.map((c) => element("th", { scope: "col" }, c))),
      ...t.rows.map((row) => element("tr", {}, element("th", { scope: "row" }, row.name),
          ...row.cells.map((c) => element("td", {}, c))))));
}

// An input file the report made (a new design), shown as it is, with a
// button that puts it into the input and checks it.
function listing(lines) {
  const text = lines.join("\n") + "\n";
  const button = element("button", { type: "button", class: "load" }, texts.load_input);
  button.addEventListener("click", () => {
    fileBytes = null;
    $("input").readOnly = false;
    $("edit").hidden = true;
    $("input").value = text;
    check();
  });
  return [element("pre", { class: "listing" }, text), button];
}

function entry(e, kind) {
  // A lost dependency or a lossy join is marked as failing.
  const box = element("div", { class: "dependency " + kind + (e.fails ? " fails" : "") });
  box.append(element("h3", {}, ...prose(e.heading)));
  let steps = null;
  for (const item of e.items) {
    if (item.step !== undefined) {
      if (!steps) box.append(steps = element("ol"));
      steps.append(element("li", {}, ...prose(item.step)));
      continue;
    }
    steps = null;
    if (item.paragraph !== undefined) box.append(element("p", {}, ...prose(item.paragraph)));
    if (item.table !== undefined) box.append(table(item.table));
    if (item.listing !== undefined) box.append(...listing(item.listing));
  }
  return box;
}

function warnings(part) {
  const list = element("ol", { class: "lines" });
  for (const w of part.warnings) {
    const item = element("li", { class: "warning", "data-line": w.line, "data-kind": w.kind });
    if (w.where) item.append(element("code", { class: "warning-line" }, w.where), " ");
    item.append(...prose(w.text));
    list.append(item);
  }
  for (const text of part.omitted) list.append(element("li", { class: "omitted" }, text));
  return list;
}

const places = { lost: "lost", proofs: "proofs-list", join: "join",
                 components: "components", warnings: "warnings",
                 closures: "closures", cover: "cover-part", synthesis: "synthesis",
                 projections: "projections", decomposition: "decomposition",
                 multivalued: "multivalued" };
// The parts that can show more, as the worker numbers them.
const moreParts = { lost: 0, proofs: 1, components: 2 };
// How many entries of each part are shown.
const shownEntries = { lost: 0, proofs: 0, components: 0 };
// The class of each part's entries, for the style.
const entryKinds = { lost: "lost", proofs: "kept", join: "join", components: "component",
                     closures: "design", cover: "design", synthesis: "design",
                     projections: "component", decomposition: "design",
                     multivalued: "design" };

// Lays out a part's entries, and its note on the rest with a button that
// asks the worker for more.
function appendEntries(part) {
  const place = $(places[part.part]);
  for (const old of place.querySelectorAll(".omitted, .more")) old.remove();
  for (const e of part.entries) place.append(entry(e, entryKinds[part.part]));
  if (part.part in shownEntries) shownEntries[part.part] += part.entries.length;
  for (const text of part.omitted) place.append(element("p", { class: "omitted" }, text));
  if (part.omitted.length) {
    const button = element("button", { type: "button", class: "more" }, texts.show_more);
    button.addEventListener("click", () => {
      if (running) return;
      running = true;
      button.disabled = true;
      $("check").disabled = true;
      document.body.setAttribute("aria-busy", "true");
      worker.postMessage({ more: moreParts[part.part], first: shownEntries[part.part] });
    });
    place.append(button);
  }
}

function render(r) {
  $("result").hidden = false;
  const verdict = $("verdict");
  verdict.className = "verdict " + (r.preserving ? "yes" : "no");
  verdict.replaceChildren(r.verdict, " ", element("span", { class: "gloss" }, r.gloss));
  $("summary").textContent = r.summary.join(" ");
  shownEntries.lost = shownEntries.proofs = shownEntries.components = 0;
  for (const part of r.parts) {
    const place = $(places[part.part]);
    place.append(element("h2", {}, part.title));
    if (part.part === "warnings") place.append(warnings(part));
    else appendEntries(part);
  }
}

// The grade of the answer against the exercise, under the criteria ticked,
// laid out as the report's parts are.
$("grade").addEventListener("click", () => {
  if (!texts) return;
  const criteria = [...document.querySelectorAll("input[name=criterion]:checked")]
      .map((box) => box.value);
  $("grade").disabled = true;
  // Nothing shown may belong to an earlier grade.
  $("grade-result").replaceChildren();
  startWorker().postMessage({
    grade: { exercise: $("exercise").value, answer: $("answer").value,
             criteria: criteria.join(",") },
    language: kLanguages[texts.code] });
});

function renderGrade(r) {
  const place = $("grade-result");
  place.replaceChildren(...r.summary.map((text) => element("p", {}, ...prose(text))));
  for (const part of r.parts) {
    if (part.title) place.append(element("h3", {}, ...prose(part.title)));
    for (const e of part.entries) {
      const box = entry(e, "grade");
      // An entry without a heading holds what its part says first.
      if (!e.heading) box.querySelector("h3").remove();
      place.append(box);
    }
  }
}

askTexts(true);
