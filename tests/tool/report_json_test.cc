#include "tool/report/report_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "preservation/design.h"
#include "preservation/explanation.h"
#include "preservation/multivalued.h"
#include "preservation/toolbox.h"
#include "tests/support/text.h"
#include "tool/report/report_formats.h"
#include "tool/text/utf8_text.h"

namespace pc {
namespace {

using nlohmann::json;

const text_mode kPosix{"\n", false};

json report_of(const std::string& bytes, bool with_proofs) {
  std::istringstream in(bytes);
  const annotated_input input = read_annotated_input(in, kPosix);
  const proofs with = with_proofs ? proofs::included : proofs::omitted;
  analysis why(input.model.components, input.component_of,
               input.model.dependencies);
  const std::vector<input_warning> warnings = find_warnings(input);
  std::ostringstream out;
  write_json_report(out, "in.txt", {input, why, warnings, with});
  return json::parse(out.str());  // throws on anything but valid JSON
}

TEST(JsonText, KeepsUtf8AndDecodesWindows1250) {
  struct test_case {
    std::string bytes;
    std::string text;
  };
  const test_case cases[] = {
      {"A", "A"},
      {"f\xC3\xBCgg", "f\xC3\xBCgg"},                    // UTF-8 stays
      {"f\xFCgg", "f\xC3\xBCgg"},                        // ü in Windows-1250
      {"\xF5\x8A", "\xC5\x91\xC5\xA0"},                  // ő Š
      {"\x81\x98", "\xC2\x81\xC2\x98"},                  // unassigned: controls
      {"\xC3", "\xC4\x82"},                              // a cut UTF-8 lead: Ă
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate
  };
  for (const test_case& c : cases)
    EXPECT_EQ(testing::escaped(utf8_text(c.bytes)), testing::escaped(c.text))
        << testing::escaped(c.bytes);
}

TEST(JsonReport, DescribesTheWorkedExample) {
  const json r = report_of("A,B\nA,C\n\nA->B\nB->C\n", true);
  EXPECT_FALSE(r["preserving"]);
  EXPECT_EQ(r["verdict"],
            "nem f\xC3\xBCgg\xC5\x91s\xC3\xA9g\xC5\x91rz\xC5\x91");
  EXPECT_EQ(r["attributes"], json({"A", "B", "C"}));
  EXPECT_EQ(
      r["components"][1],
      json::parse(
          R"({"fourth_normal_form":null,"keys":[[0]],"line":2,)"
          R"("multivalued_violation":null,)"
          R"("names":[0,2],"normal_form":"BCNF","partial_key":null,"projected":null,)"
          R"("violation":null})"));
  // Rows 1 and 2 agree on A, so on B by A->B and then on C by B->C: the
  // first row becomes complete.
  EXPECT_TRUE(r["lossless"]);
  EXPECT_EQ(
      r["join"],
      json::parse(R"({"complete_row":0,"proof":[)"
                  R"({"dependency":0,"first":0,"follows":[1],"second":1},)"
                  R"({"dependency":1,"first":0,"follows":[2],"second":1}],)"
                  R"("repair":null,"repair_minimal":null,)"
                  R"("tableau":null,"underivable":null,"unreachable":null})"));
  const json& lost = r["dependencies"][1];
  EXPECT_EQ(lost["line"], 5);
  EXPECT_EQ(lost["lhs"], json::array({1}));
  EXPECT_FALSE(lost["preserved"]);
  EXPECT_EQ(lost["reached"], json::array({1}));
  EXPECT_EQ(lost["missing"], json::array({2}));
  EXPECT_EQ(lost["repair"], json::array({1, 2}));
  EXPECT_EQ(lost["counterexample"]["agree"], json::array({1}));
  EXPECT_EQ(r["dependencies"][0]["proof"],
            json::parse(R"([{"component":0,"from":[0],"follows":[1]}])"));
  EXPECT_EQ(r["summary"]["lost"], 1);
  EXPECT_TRUE(r["warnings"].empty());
}

// A lossy join carries its final tableau, sparse, and the underivable
// names no component holds together, and a key as repair; a component
// that is not in 3NF carries the violating dependency. The tableau is
// drawn, as the text report draws it, while it is small.
TEST(JsonReport, DescribesALossyJoinAndAViolation) {
  const json r = report_of("A,B,C\nC,D\n\nA->B\nB->C\n", false);
  EXPECT_FALSE(r["lossless"]);
  // A and D lie on no right side; A -> B never applies, as one component
  // alone holds A, so B is given to no row either.
  EXPECT_EQ(r["join"]["underivable"], json::array({0, 1, 3}));
  EXPECT_EQ(r["join"]["tableau"],
            json::parse(R"([{"common":[0,1,2],"shared":[]},)"
                        R"({"common":[2,3],"shared":[]}])"));
  EXPECT_EQ(r["join"]["repair"], json::array({0, 3}));
  // Past 12 names the underivable ones say enough, and nothing is drawn.
  std::string wide = "A,B,C\nC,D";
  for (int i = 0; i < 12; ++i) wide += ",N" + std::to_string(i);
  const json large = report_of(wide + "\n\nA->B\nB->C\n", false);
  EXPECT_FALSE(large["join"]["underivable"].is_null());
  EXPECT_EQ(large["join"]["tableau"], nullptr);
  // Here every name but C is derivable, and no row gets D.
  const json chased = report_of("A,B,C\nC,D\n\nA->B,D\nB->C\nD->A\n", false);
  EXPECT_FALSE(chased["lossless"]);
  EXPECT_EQ(chased["join"]["underivable"], nullptr);
  EXPECT_EQ(chased["join"]["tableau"],
            json::parse(R"([{"common":[0,1,2],"shared":[]},)"
                        R"({"common":[2,3],"shared":[]}])"));
  EXPECT_EQ(r["components"][0]["normal_form"], "2NF");
  EXPECT_EQ(r["components"][0]["violation"],
            json::parse(R"({"lhs":[1],"rhs":2})"));
}

// Any bytes give valid JSON; names that decode to the same text keep their
// own indices, so the components still tell them apart.
TEST(JsonReport, IsValidForAnyBytes) {
  std::mt19937 rng(1217);
  static constexpr char kBytes[] =
      "AB,,-->  \n\n\n\r\x1a\t\x80\xc3\xbc\xff\"\\";
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    const int size = std::uniform_int_distribution<int>(0, 50)(rng);
    for (int k = 0; k < size; ++k)
      input += kBytes[std::uniform_int_distribution<std::size_t>(
          0, sizeof kBytes - 2)(rng)];
    json r;
    ASSERT_NO_THROW(r = report_of(input, i % 2 == 0))
        << testing::escaped(input);
    const std::size_t names = r["attributes"].size();
    for (const json& c : r["components"])
      for (const json& id : c["names"]) ASSERT_LT(id.get<std::size_t>(), names);
  }
  // "\xFC" (ü in Windows-1250) and "\xC3\xBC" (ü in UTF-8) are two names.
  const json r = report_of("\xFC\n\xC3\xBC\n\n\xFC->\xC3\xBC\n", false);
  EXPECT_EQ(r["attributes"][0], r["attributes"][1]);
  EXPECT_EQ(r["dependencies"][0]["lhs"], json::array({1}));
  EXPECT_EQ(r["dependencies"][0]["rhs"], json::array({0}));
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// With --mvd: "->>" lines are multivalued dependencies, the components'
// normal form may be 4NF, and the multivalued part has its own attributes
// (here widened by a name only a multivalued dependency holds).
TEST(JsonReport, GivesTheMultivaluedPartWithMvd) {
  std::istringstream in(
      "course,teacher,book\ncourse,teacher\n\nteacher->course\n"
      "course->>teacher\ncourse->>room\n");
  reading how;
  how.multivalued = true;
  const annotated_input input = read_annotated_input(in, kPosix, how);
  ASSERT_EQ(input.multivalued.size(), 2u);
  analysis why(input.model.components, input.component_of,
               input.model.dependencies);
  multivalued_analysis both(input.model.components, input.component_of,
                            input.model.dependencies, input.multivalued);
  const std::vector<input_warning> warnings = find_warnings(input, how);
  design_questions asked;
  asked.decompose_fourth = true;
  // "room" only a multivalued dependency holds: F gives it no closure, but
  // its entry stands where it was asked, beside its basis.
  asked.closures = {ask_closure(why, "room"), ask_closure(why, "course")};
  std::ostringstream out;
  write_json_report(out, "in.txt",
                    {input, why, warnings, proofs::omitted, kReadableReport,
                     std::nullopt, asked, &both});
  const json r = json::parse(out.str());
  EXPECT_EQ(r["schema_version"], 6);
  ASSERT_EQ(r["closures"].size(), 2u);
  EXPECT_TRUE(r["closures"][0]["closure"].is_null());
  EXPECT_EQ(r["closures"][1]["of"], json::parse("[1]"));
  ASSERT_EQ(r["multivalued"]["bases"].size(), 2u);
  EXPECT_EQ(r["multivalued"]["bases"][0]["of"], json::parse("[2]"));
  EXPECT_EQ(r["dependencies"][0]["kind"], "fd");
  EXPECT_EQ(r["multivalued"]["attributes"],
            json({"book", "course", "room", "teacher"}));
  EXPECT_EQ(r["multivalued"]["dependencies"][0],
            json::parse(R"({"kind":"mvd","lhs":[1],"line":5,"rhs":[3]})"));
  // {course, teacher, book}: course ->> {book, room} holds (by
  // complementation), and course is no superkey.
  EXPECT_EQ(r["components"][0]["normal_form"], "1NF");
  EXPECT_EQ(r["components"][0]["multivalued_violation"],
            json::parse(R"({"lhs":[1],"rhs":[0]})"));
  EXPECT_EQ(r["components"][1]["normal_form"], "4NF");
  EXPECT_TRUE(r["multivalued"]["join"]["lossless"]);
  EXPECT_EQ(r["decomposition_4nf"]["components"],
            json::parse("[[0,1],[1,2],[1,3]]"));
  EXPECT_EQ(r["decomposition_4nf"]["unheld"], json::array());
  // "room" is in no component: a warning names it.
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const auto& w) {
    return w.line == 6 && w.kind == warning_kind::unknown_name;
  }));
}

// Any bytes read with --mvd, exactly or forgivingly, give valid JSON whose
// multivalued part names only its own attributes, and a text report, with
// a basis and a 4NF decomposition asked for.
TEST(JsonReport, WithMvdIsValidForAnyBytes) {
  std::mt19937 rng(44);
  static constexpr char kBytes[] = "AB,,->>>  \n\n\n\r\t\xc3\xbc;{}";
  for (int i = 0; i < 1500; ++i) {
    std::string bytes;
    const int size = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int k = 0; k < size; ++k)
      bytes += kBytes[std::uniform_int_distribution<std::size_t>(
          0, sizeof kBytes - 2)(rng)];
    reading how;
    how.multivalued = true;
    how.forgiving = i % 2 == 1;
    std::istringstream in(bytes);
    const annotated_input input = read_annotated_input(in, kPosix, how);
    analysis why(input.model.components, input.component_of,
                 input.model.dependencies);
    multivalued_analysis both(input.model.components, input.component_of,
                              input.model.dependencies, input.multivalued,
                              tuning{}, &why);
    const std::vector<input_warning> warnings = find_warnings(input, how);
    design_questions asked;
    asked.decompose_fourth = true;
    asked.closures.push_back(ask_closure(why, "A"));
    const report_source source{
        input,           why,          warnings, proofs::included,
        kReadableReport, std::nullopt, asked,    &both};
    std::ostringstream out, text;
    write_json_report(out, "in.txt", source);
    json r;
    ASSERT_NO_THROW(r = json::parse(out.str())) << testing::escaped(bytes);
    const std::size_t names = r["multivalued"]["attributes"].size();
    for (const json& d : r["multivalued"]["dependencies"])
      for (const json& id : d["lhs"]) ASSERT_LT(id.get<std::size_t>(), names);
    for (const json& c : r["decomposition_4nf"]["components"])
      for (const json& id : c) ASSERT_LT(id.get<std::size_t>(), names);
    write_person_report(text, "in.txt", source, text_format::text);
    ASSERT_FALSE(text.str().empty());
  }
}

}  // namespace
}  // namespace pc
