/*
 * Builds the whole report as one JSON value in memory, then writes it in a single dump. Attribute
 * names are spelled out once, under "attributes"; components, dependencies and proof steps hold
 * positions in that list, which name_index supplies. The dependency loop walks the model's
 * dependencies, their explanations and their line numbers in parallel, so the three must share one
 * order.
 */
#include "tool/report_json.h"

#include <cassert>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "tool/utf8_text.h"
#include "tool/verdict.h"

namespace pc {
namespace {

using nlohmann::json;

// With no default label, a compiler can warn when a new enumerator has no case here.
std::string_view settlement_name(settlement how) {
  switch (how) {
    case settlement::one_component:
      return "one_component";
    case settlement::implied:
      return "implied";
    case settlement::reached:
      return "reached";
    case settlement::lost:
      break;
  }
  return "lost";
}

// Names by their index among the attributes.
class name_index {
 public:
  // The keys are views, not copies, so the characters of the names must outlive the index.
  explicit name_index(const relation& attributes) {
    std::size_t k = 0;
    for (const attribute_name& name : attributes) index_[name] = k++;
  }
  // With attributes A, B and C, the relation {A, C} becomes [0,2]. A name outside the attributes
  // makes at() throw std::out_of_range.
  json operator()(const relation& r) const {
    json ids = json::array();
    for (const attribute_name& name : r) ids.push_back(index_.at(name));
    return ids;
  }

 private:
  std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace

void write_json_report(std::ostream& out, const std::string& file,
                       const report_source& source) {
  const annotated_input& input = source.input;
  const explanation& e = source.explained;
  const bool with_proofs = source.with == proofs::included;
  assert(e.dependencies.size() == input.model.dependencies.size());
  const name_index ids(e.attributes);
  json report;
  report["input"] = utf8_text(file);
  report["preserving"] = e.preserving;
  report["verdict"] = verdict_text(e.preserving);
  report["summary"] = {{"components", input.model.components.size()},
                       {"attributes", e.attributes.size()},
                       {"dependencies", input.model.dependencies.size()},
                       {"lost", e.lost}};
  // This reference stays valid while later keys are added, since nlohmann::json keeps an object's
  // members in a std::map by default.
  json& attributes = report["attributes"] = json::array();
  for (const attribute_name& name : e.attributes)
    attributes.push_back(utf8_text(name));

  json& components = report["components"] = json::array();
  for (std::size_t c = 0; c < input.model.components.size(); ++c)
    components.push_back({{"line", input.component_lines[c] + 1},
                          {"names", ids(input.model.components[c])}});

  json& dependencies = report["dependencies"] = json::array();
  std::size_t i = 0;
  for (const dependency& xy : input.model.dependencies) {
    const dependency_explanation& why = e.dependencies[i];
    // Stored lines count from 0, reported ones from 1. The index moves on here, after why was
    // bound with the old value.
    json d = {{"line", input.dependency_lines[i++] + 1},
              {"lhs", ids(xy.first)},
              {"rhs", ids(xy.second)},
              {"preserved", why.preserved()},
              {"settled_by", settlement_name(why.how)}};
    if (why.preserved()) {
      // Null rather than absent, so every dependency has these four keys.
      d["reached"] = d["missing"] = d["counterexample"] = d["repair"] = nullptr;
    } else {
      d["reached"] = ids(why.reached);
      d["missing"] = ids(why.missing);
      // Two rows that agree on these names and differ on every other
      // attribute; listing the others would repeat the attributes.
      d["counterexample"] = {{"agree", ids(why.reached)}};
      d["repair"] = ids(why.repair);
    }
    // Without proofs the key is left out; with them, a lost dependency gets null and a preserved
    // one an array, which may be empty.
    if (with_proofs) {
      if (why.preserved()) {
        json steps = json::array();
        for (const proof_step& step : why.proof)
          steps.push_back({{"component", step.component},
                           {"from", ids(step.from)},
                           {"follows", ids(step.follows)}});
        d["proof"] = std::move(steps);
      } else {
        d["proof"] = nullptr;
      }
    }
    dependencies.push_back(std::move(d));
  }

  json& list = report["warnings"] = json::array();
  for (const input_warning& w : source.warnings)
    list.push_back({{"line", w.line},
                    {"kind", warning_name(w.kind)},
                    {"message", w.message}});
  // An indent of -1 keeps the output on one line. The strict handler throws on a string that is
  // not valid UTF-8 instead of replacing its bytes.
  out << report.dump(-1, ' ', false, json::error_handler_t::strict) << "\n";
}

}  // namespace pc
