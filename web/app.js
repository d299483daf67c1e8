// The page: reads the input, hands its bytes to the worker, and renders
// what the core returns. It decides nothing itself.
"use strict";

const $ = (id) => document.getElementById(id);
const worker = new Worker(URL.createObjectURL(
    new Blob([$("worker-source").textContent], { type: "text/javascript" })));

// The bytes to check: a file's exactly as read, or the text area's.
let fileBytes = null;
let outputBytes = null;

$("file").addEventListener("change", async () => {
  const file = $("file").files[0];
  if (!file) return;
  fileBytes = new Uint8Array(await file.arrayBuffer());
  $("input").value = new TextDecoder("utf-8").decode(fileBytes);
  $("input-help").textContent = "Checking the bytes of " + file.name +
      " exactly as read; editing the text checks the text instead.";
  check();
});
$("input").addEventListener("input", () => { fileBytes = null; });
$("form").addEventListener("submit", (event) => { event.preventDefault(); check(); });
$("input").addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) check();
});
$("proofs").addEventListener("change", check);
for (const radio of document.querySelectorAll("input[name=mode]"))
  radio.addEventListener("change", check);

function check() {
  const bytes = fileBytes ?? new TextEncoder().encode($("input").value);
  const windows = document.querySelector("input[name=mode]:checked").value === "windows";
  $("status").textContent = "Checking " + bytes.length + " bytes…";
  $("check").disabled = true;
  document.body.setAttribute("aria-busy", "true");
  worker.postMessage({ bytes, windows, proofs: $("proofs").checked });
}

worker.onmessage = (event) => {
  const { output, report, seconds } = event.data;
  outputBytes = output;
  render(JSON.parse(report));
  $("check").disabled = false;
  document.body.removeAttribute("aria-busy");
  $("status").textContent = "Checked in " + seconds.toFixed(3) + " s.";
};

$("download").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([outputBytes], { type: "application/octet-stream" }));
  link.download = "output.txt";
  document.body.appendChild(link);
  link.click();
  link.remove();
});

// A name as the reports write it: quoted when it would not read back.
function nameText(name) {
  if (name !== "" && !/^ | $|->|["\\{},\u0000-\u001f\u007f]/.test(name)) return name;
  return '"' + name.replace(/[\\"]/g, (c) => "\\" + c)
      .replace(/\t/g, "\\t").replace(/\r/g, "\\r").replace(/\n/g, "\\n")
      .replace(/[\u0000-\u001f\u007f]/g,
               (c) => "\\x" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0")) + '"';
}

function element(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  for (const c of children) e.append(c);
  return e;
}

function render(r) {
  const names = r.attributes;
  const rel = (ids) => "{" + ids.map((i) => nameText(names[i])).join(", ") + "}";
  const dep = (d) => rel(d.lhs) + " -> " + rel(d.rhs);
  const component = (c) => rel(r.components[c].names) + " (line " + r.components[c].line + ")";

  $("result").hidden = false;
  const verdict = $("verdict");
  verdict.className = "verdict " + (r.preserving ? "yes" : "no");
  verdict.replaceChildren(r.verdict, " ", element("span", { class: "gloss" },
      r.preserving ? "(dependency-preserving)" : "(not dependency-preserving)"));
  const s = r.summary;
  $("summary").textContent = "Read " + s.components + " components, " + s.attributes +
      " attributes and " + s.dependencies + " dependencies; " + s.lost + " lost.";

  const lost = $("lost");
  lost.replaceChildren();
  const lostOnes = r.dependencies.filter((d) => !d.preserved);
  if (lostOnes.length) lost.append(element("h2", {}, "Lost dependencies"));
  for (const d of lostOnes) {
    const box = element("div", { class: "dependency lost" });
    box.append(element("h3", {}, "line " + d.line + ": " + dep(d)),
        element("p", {}, "Reached from " + rel(d.lhs) + " through the components: " + rel(d.reached)),
        element("p", {}, "Missing: " + rel(d.missing)),
        element("p", {}, "Counterexample: two rows that agree on the reached names and differ on " +
            "every other attribute. Each component's projection of them satisfies all of that " +
            "component's dependencies, yet " + dep(d) + " fails."));
    if (names.length <= 12) {
      const agree = new Set(d.counterexample.agree);
      const table = element("table", {},
          element("caption", {}, "Counterexample for " + dep(d)),
          element("tr", {}, element("th", { scope: "col" }, "row"),
              ...names.map((n) => element("th", { scope: "col" }, nameText(n)))),
          element("tr", {}, element("th", { scope: "row" }, "t1"), ...names.map(() => element("td", {}, "0"))),
          element("tr", {}, element("th", { scope: "row" }, "t2"),
              ...names.map((_, i) => element("td", {}, agree.has(i) ? "0" : "1"))));
      box.append(element("div", { class: "scroll" }, table));
    }
    box.append(element("p", {}, "Repair: add the component " + rel(d.repair) + "."));
    lost.append(box);
  }

  const proofs = $("proofs-list");
  proofs.replaceChildren();
  const kept = r.dependencies.filter((d) => d.preserved && d.proof);
  if (kept.length) proofs.append(element("h2", {}, "Proofs of the preserved dependencies"));
  for (const d of kept) {
    const steps = element("ol");
    for (const step of d.proof)
      steps.append(element("li", {}, "in component " + component(step.component) + ": from " +
          rel(step.from) + " follows " + rel(step.follows)));
    if (!d.proof.length) steps.append(element("li", {}, "trivial: the right side lies inside the left side"));
    proofs.append(element("div", { class: "dependency kept" },
        element("h3", {}, "line " + d.line + ": " + dep(d)), steps));
  }

  const warnings = $("warnings");
  warnings.replaceChildren();
  if (r.warnings.length) {
    warnings.append(element("h2", {}, "Warnings"));
    const text = new Map(r.marked_lines.map((l) => [l.line, l.text]));
    const list = element("ol", { class: "lines" });
    for (const w of r.warnings) {
      const item = element("li", { class: "warning", "data-line": w.line, "data-kind": w.kind });
      if (w.line) item.append(element("code", { class: "warning-line" },
          "line " + w.line + ": " + nameText(text.get(w.line) ?? "")), " ");
      item.append(w.message + " [" + w.kind + "]");
      list.append(item);
    }
    warnings.append(list);
  }
}

check();
