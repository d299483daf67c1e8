// The explainer's report for the page: the pieces of make_report as one
// JSON object, which the page lays out without writing a word of its own.
#ifndef PRESERVATION_TOOL_REPORT_REPORT_PAGE_H_
#define PRESERVATION_TOOL_REPORT_REPORT_PAGE_H_

#include <memory>
#include <ostream>
#include <string>

#include "tool/report/report.h"

namespace pc {

// Returns the report of source as one line of JSON:
//   {"preserving": bool, "verdict": text, "gloss": text, "summary": [text],
//    "parts": [{"part": "lost"|"proofs"|"join"|"components"|"warnings"|
//               "closures"|"cover"|"synthesis"|"projections"|
//               "decomposition"|"answer"|"evidence"|"question",
//    "title": text,
//               "entries": [{"line": n, "heading": text, "items": [
//                   {"paragraph": text} | {"step": text} |
//                   {"table": {"caption": text, "row_heading": text,
//                              "columns": [text],
//                              "rows": [{"name": text, "cells": [text]}]}}]}],
//               "warnings": [{"line": n, "kind": name, "text": text,
//                             "where": text}],
//               "omitted": [text]}]}
// Every text is final: sentences, quoted names and the table decision are
// those of the text report.
std::string page_report(const report_source& source);

// A sink that gathers the pieces it is given, as page_report's JSON, and
// writes that JSON as one line to out on end(): the grader's report for
// the page.
// REQUIRES: out outlives the sink.
std::unique_ptr<report_sink> page_sink_into(std::ostream& out);

}  // namespace pc

#endif  // PRESERVATION_TOOL_REPORT_REPORT_PAGE_H_
