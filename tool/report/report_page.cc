/*
 * Turns a report into a single JSON document. page_sink gathers the report_sink calls in one json
 * value: a section opens a part, an entry opens an entry in the last part, and the pieces that
 * follow go into the last entry, so the order of calls alone decides where something lands.
 * page_report runs make_report into such a sink and returns the text, while page_sink_into hands
 * out a sink that writes it to a stream at end().
 */
#include "tool/report/report_page.h"

#include <nlohmann/json.hpp>

namespace pc {
namespace {

using nlohmann::json;

class page_sink : public report_sink {
 public:
  // Assigns the whole of report_, so it must come first: parts added before it would be lost.
  void summary(bool preserving, const std::string& verdict,
               const std::string& gloss,
               const std::vector<std::string>& sentences) override {
    report_ = {{"preserving", preserving},
               {"verdict", verdict},
               {"gloss", gloss},
               {"summary", sentences},
               {"parts", json::array()}};
  }
  void section(report_part part, const std::string& title) override {
    report_["parts"].push_back({{"part", part_name(part)},
                                {"title", title},
                                {"entries", json::array()},
                                {"warnings", json::array()},
                                {"omitted", json::array()}});
  }
  // Only entry_state::fails is marked; any other state is written as false.
  void entry(std::size_t line, const std::string& heading,
             entry_state state) override {
    part()["entries"].push_back({{"line", line},
                                 {"heading", heading},
                                 {"fails", state == entry_state::fails},
                                 {"items", json::array()}});
  }
  void paragraph(const std::string& text) override {
    // An item is an object with one key, which tells its kind: paragraph, step, listing or table.
    items().push_back({{"paragraph", text}});
  }
  void step(const std::string& text) override {
    items().push_back({{"step", text}});
  }
  void listing(const std::vector<std::string>& lines) override {
    items().push_back({{"listing", lines}});
  }
  void table(const report_table& t) override {
    json rows = json::array();
    // row_names must have a name for each row, as the two are paired by index.
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      rows.push_back({{"name", t.row_names[r]}, {"cells", t.rows[r]}});
    items().push_back({{"table",
                        {{"caption", t.caption},
                         {"row_heading", t.row_heading},
                         {"columns", t.columns},
                         {"rows", std::move(rows)}}}});
  }
  // Warnings are kept beside the part's entries, so their place among the entries is not recorded.
  void warning(const report_warning& w) override {
    part()["warnings"].push_back({{"line", w.line},
                                  {"kind", w.kind},
                                  {"text", w.text},
                                  {"where", w.where}});
  }
  void omitted(const std::string& text) override {
    part()["omitted"].push_back(text);
  }

  std::string text() const {
    // Compact, with UTF-8 left unescaped; strict makes dump throw on text that is not valid UTF-8.
    return report_.dump(-1, ' ', false, json::error_handler_t::strict);
  }

 private:
  // The current part; what comes before any (the grader's exercise
  // warnings, written with its summary) goes into a warnings part without
  // a title.
  json& part() {
    // Without a summary report_ is still null; this access makes it an object, and the null
    // "parts" counts as empty. The returned reference holds only until another part is added.
    json& parts = report_["parts"];
    if (parts.empty())
      parts.push_back({{"part", part_name(report_part::warnings)},
                       {"title", ""},
                       {"entries", json::array()},
                       {"warnings", json::array()},
                       {"omitted", json::array()}});
    return parts.back();
  }
  // The current entry's items; a part's pieces before its first entry
  // (the grader writes some) go into an entry without a heading.
  json& items() {
    json& entries = part()["entries"];
    if (entries.empty())
      entries.push_back({{"line", 0},
                         {"heading", ""},
                         {"fails", false},
                         {"items", json::array()}});
    return entries.back()["items"];
  }

  json report_;
};

}  // namespace

std::string page_report(const report_source& source) {
  page_sink sink;
  make_report(source, sink);
  return sink.text();
}

// The stream must outlive the sink. Nothing is written before end(), and the text is complete
// before its output starts, so a failing dump leaves the stream untouched.
std::unique_ptr<report_sink> page_sink_into(std::ostream& out) {
  // The page's sink, writing its JSON when the report ends.
  class writing_sink final : public page_sink {
   public:
    explicit writing_sink(std::ostream& out) : out_(out) {}
    void end() override { out_ << text(); }

   private:
    std::ostream& out_;
  };
  return std::make_unique<writing_sink>(out);
}

}  // namespace pc
