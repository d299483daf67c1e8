// The worker: runs the checker and the explainer, compiled to WebAssembly,
// off the page's thread, so that large inputs do not freeze the page. It
// answers every request with its result or with the error that stopped it.
const ready = createPcModule();

const reportText = (m) => new TextDecoder().decode(
    m.HEAPU8.subarray(m._pc_report(), m._pc_report() + m._pc_report_size()));

// An error whose text the page has, by key.
class PageError extends Error {
  constructor(key) {
    super(key);
    this.key = key;
  }
}

onmessage = async (event) => {
  const { bytes, windows, proofs, language, more, first, texts, recheck,
          cover, project, synthesize, decompose, closure, format, grade,
          trace, mvd, decomposeFourth } = event.data;
  try {
    const m = await ready;
    if (grade !== undefined) {
      // An answer graded against an exercise, each given as UTF-8 bytes.
      const parts = [grade.exercise, grade.answer, grade.criteria].map(
          (text) => new TextEncoder().encode(text));
      const at = parts.map((part) => {
        const where = m._malloc(Math.max(part.length, 1));
        if (!where) throw new PageError("out_of_memory");
        m.HEAPU8.set(part, where);
        return where;
      });
      m._pc_grade(at[0], parts[0].length, at[1], parts[1].length,
                  at[2], parts[2].length, language);
      for (const where of at) m._free(where);
      postMessage({ graded: reportText(m) });
      return;
    }
    if (texts !== undefined) {
      // The page's own texts in the language asked for.
      m._pc_texts(texts);
      postMessage({ texts: reportText(m), recheck });
      return;
    }
    if (format !== undefined) {
      // The last run's report as Markdown (1) or LaTeX (2).
      if (m._pc_formatted(format) !== 0) throw new PageError("no_check");
      postMessage({ formatted: reportText(m), format });
      return;
    }
    if (more !== undefined) {
      // More entries of the last run's part.
      if (m._pc_more(more, first) !== 0) throw new PageError("no_check");
      postMessage({ more: reportText(m) });
      return;
    }
    const at = m._malloc(Math.max(bytes.length, 1));
    if (!at) throw new PageError("out_of_memory");
    m.HEAPU8.set(bytes, at);
    // The closure's list as UTF-8 bytes, as a component line of a file.
    const list = new TextEncoder().encode(closure || "");
    const listAt = m._malloc(Math.max(list.length, 1));
    if (!listAt) throw new PageError("out_of_memory");
    m.HEAPU8.set(list, listAt);
    const started = performance.now();
    m._pc_run(at, bytes.length, windows ? 1 : 0, proofs ? 1 : 0, language,
              cover ? 1 : 0, project ? 1 : 0, synthesize ? 1 : 0,
              decompose ? 1 : 0, listAt, list.length, trace ? 1 : 0,
              mvd ? 1 : 0, decomposeFourth ? 1 : 0);
    const seconds = (performance.now() - started) / 1000;
    m._free(listAt);
    m._free(at);
    const output = m.HEAPU8.slice(m._pc_output(), m._pc_output() + m._pc_output_size());
    postMessage({ output, report: reportText(m), seconds }, [output.buffer]);
  } catch (error) {
    postMessage({ error: String(error && error.message || error),
                  key: error instanceof PageError ? error.key : undefined });
  }
};
