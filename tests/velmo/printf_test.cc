/*
 * Captures standard output to check that messages come out whole, each with a newline added,
 * whatever the buffer size.
 */
#include "velmo/printf.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(Printf_T, PrintAddsNewline) {
  velmo::Printf_T printer(16);
  testing::internal::CaptureStdout();
  // Print takes no format, so %s comes out as it stands.
  printer.Print("a%sb");
  EXPECT_EQ("a%sb\n", testing::internal::GetCapturedStdout());
}

TEST(Printf_T, MessagesLongerThanTheBufferAreNotCut) {
  velmo::Printf_T printer(1024);
  const std::string longText(5000, 'p');
  testing::internal::CaptureStdout();
  printer.Printf("path=%s end", longText.c_str());
  printer.Printf("short %d", 7);
  EXPECT_EQ("path=" + longText + " end\nshort 7\n",
            testing::internal::GetCapturedStdout());
}

// With its terminator, 1234567 fills the 8 bytes exactly; 12345678 needs 9, one more than the
// buffer has.
TEST(Printf_T, ExactlyFittingMessage) {
  velmo::Printf_T printer(8);
  testing::internal::CaptureStdout();
  printer.Printf("%s", "1234567");
  printer.Printf("%s", "12345678");
  EXPECT_EQ("1234567\n12345678\n", testing::internal::GetCapturedStdout());
}

}  // namespace
