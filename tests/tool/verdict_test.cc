/*
 * Pins the output of write_verdict byte for byte, for both answers and for both line ends.
 */
#include "tool/input/verdict.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/text.h"

namespace pc {
namespace {

using testing::escaped;

const text_mode kPosix{"\n", false};
const text_mode kWindows{"\r\n", true};

TEST(WriteVerdict, WritesTheExactBytes) {
  std::ostringstream yes, no, crlf;
  write_verdict(yes, true, kPosix);
  write_verdict(no, false, kPosix);
  write_verdict(crlf, false, kWindows);
  // Each accented letter is a single byte here: F5 stands for the letter that UTF-8 writes as C5
  // 91.
  EXPECT_EQ(escaped(yes.str()), "\\nf\\xFCgg\\xF5s\\xE9g\\xF5rz\\xF5\\n");
  EXPECT_EQ(escaped(no.str()), "\\nnem f\\xFCgg\\xF5s\\xE9g\\xF5rz\\xF5\\n");
  EXPECT_EQ(escaped(crlf.str()),
            "\\r\\nnem f\\xFCgg\\xF5s\\xE9g\\xF5rz\\xF5\\r\\n");
}

}  // namespace
}  // namespace pc
