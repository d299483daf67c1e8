/*
 * Checks the JSON that page_report writes for input text held in memory. page_of takes the text
 * through the same steps for each test: read it, analyse it, collect the warnings, write the page
 * and parse it back. The tests then compare chosen fields, so a change of wording, order or
 * nesting in those fields fails here.
 */
#include "tool/report/report_page.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/text.h"

namespace pc {
namespace {

using nlohmann::json;

json page_of(const std::string& bytes) {
  std::istringstream in(bytes);
  const annotated_input input = read_annotated_input(in, {"\n", false});
  analysis why(input.model.components, input.component_of,
               input.model.dependencies);
  const std::vector<input_warning> warnings = find_warnings(input);
  return json::parse(page_report({input, why, warnings, proofs::omitted}));
}

TEST(PageReport, CarriesTheTextReportsWordsAndTable) {
  const json page = page_of("A,B\nA,C\n\nA->B\nB->C\n");
  EXPECT_EQ(page["verdict"],
            "nem f\xC3\xBCgg\xC5\x91s\xC3\xA9g\xC5\x91rz\xC5\x91");
  EXPECT_EQ(page["gloss"], "(not dependency-preserving)");
  EXPECT_EQ(page["summary"][1],
            "Verdict: not dependency-preserving: 1 of 2 dependencies is lost.");
  const json& lost = page["parts"][0];
  EXPECT_EQ(lost["part"], "lost");
  EXPECT_EQ(lost["entries"][0]["heading"], "line 5: {B} -> {C}");
  const json& items = lost["entries"][0]["items"];
  EXPECT_EQ(items[1]["paragraph"], "Missing: {C}");
  EXPECT_EQ(items[3]["table"]["columns"], json({"A", "B", "C"}));
  // Under the columns A, B, C these cells match the component A,C.
  EXPECT_EQ(items[3]["table"]["rows"][1]["cells"], json({"1", "0", "1"}));
  EXPECT_EQ(items[4]["paragraph"], "Repair: add the component {B, C}.");
}

TEST(PageReport, ShowsAWarningsLineByItsStartCutBetweenCharacters) {
  // One byte, then á (two bytes) 150 times: byte 200 is inside an á.
  std::string line = "x";
  for (int i = 0; i < 150; ++i) line += "\xC3\xA1";
  const json page = page_of("A\n\n" + line + "->A\n");
  // The warnings come first, right after the summary.
  const json& warnings = page["parts"].front()["warnings"];
  ASSERT_EQ(page["parts"].front()["part"], "warnings");
  ASSERT_FALSE(warnings.empty());
  // "line 3: ", the 199 bytes before that á, then the ellipsis.
  std::string expected = "line 3: x";
  // The x and 99 two-byte letters make 199 bytes; the next letter would take bytes 200 and 201.
  for (int i = 0; i < 99; ++i) expected += "\xC3\xA1";
  EXPECT_EQ(testing::escaped(warnings[0]["where"]),
            testing::escaped(expected + "\xE2\x80\xA6"));
}

}  // namespace
}  // namespace pc
