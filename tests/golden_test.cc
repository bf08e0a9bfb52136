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

INSTANTIATE_TEST_SUITE_P(Bundled, Example, testing::ValuesIn(Examples()), TestName);

TEST(GoldenFixtures, ArePresent) {
  EXPECT_FALSE(Examples().empty()) << "no examples under " << EXAMPLES_DIR;
  EXPECT_FALSE(GoldenCases().empty()) << "no fixtures under " << GOLDEN_DIR;
}

}  // namespace
