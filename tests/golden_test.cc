// Golden conversions through the real binary. Each folder under golden/
// holds in.csv, the expected output file expected.csv and the expected
// standard output expected.stdout; the binary runs in a scratch folder as
// `tavrin_csv in.csv out.csv`, and both must match byte for byte.

#include <dirent.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

// The names in a folder, in byte order.
std::vector<std::string> Entries(const char* folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder);
  if (dir == nullptr)
    return names;
  while (dirent* entry = readdir(dir))
    names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::vector<std::string> GoldenCases() {
  std::vector<std::string> names;
  for (const std::string& name : Entries(GOLDEN_DIR)) {
    if (name != "." && name != ".." && FileExists(std::string(GOLDEN_DIR) + "/" + name + "/in.csv"))
      names.push_back(name);
  }
  return names;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputAndMessagesMatch) {
  const std::string fixture = std::string(GOLDEN_DIR) + "/" + GetParam();
  ScratchDir dir;
  WriteFile(dir / "in.csv", ReadFile(fixture + "/in.csv"));
  const std::string input = ReadFile(fixture + "/in.csv");
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(ReadFile(fixture + "/expected.stdout"), run.out);
  EXPECT_EQ("", run.err);
  const Folder folder = {
      {"in.csv", input}, {"out.csv", ReadFile(fixture + "/expected.csv")}};
  EXPECT_EQ(folder, FolderContents(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(GoldenCases()), TestName);

// The bundled examples: examples/NAME.csv converts to examples/NAME.expected.csv.
std::vector<std::string> Examples() {
  std::vector<std::string> names;
  const std::string suffix = ".expected.csv";
  for (const std::string& name : Entries(EXAMPLES_DIR)) {
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name.substr(0, name.size() - suffix.size()));
  }
  return names;
}

class Example : public testing::TestWithParam<std::string> {};

TEST_P(Example, ConvertsToItsExpectedOutput) {
  const std::string base = std::string(EXAMPLES_DIR) + "/" + GetParam();
  ScratchDir dir;
  RunResult run = RunConverter({base + ".csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert " + base + ".csv -> out.csv\n", run.out);
  EXPECT_EQ("", run.err);
  const Folder folder = {
      {"out.csv", ReadFile(base + ".expected.csv")}};
  EXPECT_EQ(folder, FolderContents(dir.path()));
}

// `text` (UTF-8) as UTF-16 after its byte-order mark, in either byte
// order.
std::string AsUtf16(const std::string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](uint32_t value) {
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
    i += length;
  }
  return bytes;
}

// A board saved as UTF-16, in either byte order, converts to the bytes the
// same board in UTF-8 gives with --utf8, with the same messages.
TEST_P(Example, Utf16CopyConvertsAsUtf8) {
  const std::string log = ReadFile(std::string(EXAMPLES_DIR) + "/" + GetParam() + ".csv");
  ScratchDir utf8;
  WriteFile(utf8 / "in.csv", log);
  RunResult expected = RunConverter({"--utf8", "in.csv", "out.csv"}, utf8.path());
  for (bool bigEndian : {false, true}) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", AsUtf16(log, bigEndian));
    RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
    EXPECT_EQ(expected.status, run.status);
    EXPECT_EQ(expected.out, run.out);
    EXPECT_TRUE(ReadFile(utf8 / "out.csv") == ReadFile(dir / "out.csv"))
        << (bigEndian ? "big-endian" : "little-endian");
  }
}

INSTANTIATE_TEST_SUITE_P(Bundled, Example, testing::ValuesIn(Examples()), TestName);

TEST(GoldenFixtures, ArePresent) {
  EXPECT_FALSE(Examples().empty()) << "no examples under " << EXAMPLES_DIR;
  EXPECT_FALSE(GoldenCases().empty()) << "no fixtures under " << GOLDEN_DIR;
}

}  // namespace
