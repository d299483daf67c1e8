// The page's own texts (its headings, labels, buttons and status lines) in
// the run's language, so that the page writes no word of its own and the
// catalogs hold every text of the product.
#ifndef PRESERVATION_WEB_PAGE_TEXTS_H_
#define PRESERVATION_WEB_PAGE_TEXTS_H_

#include <string>

namespace pc {

// Returns one line of JSON, {"key": text, ...}, in the current language
// (tool/text/messages.h): the language's "code", "language" (the switch's
// label), the static texts ("title", "heading", "intro", "input_label",
// "input_help", "edit", "open", "rules", "linux", "windows", "proofs",
// "check", "cancel", "verdict_heading", "download", "copy_markdown",
// "copy_latex", "formatted", "show_more") and the
// status lines, whose %1$s, %2$s, ... the page fills in ("too_large",
// "reading", "preview", "file_bytes", "as_text", "checking", "cancelled",
// "failed", "checked", "worker_stopped", "out_of_memory", "no_check",
// "copy_here", "copied_markdown", "copied_latex").
std::string page_texts();

}  // namespace pc

#endif  // PRESERVATION_WEB_PAGE_TEXTS_H_
