// The record handlers and the two listings, run in memory: records from a
// file go through Dispatch() and the output is collected from Put().

#include "net_csv_inf.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

class Collector : public NetCsvInf_T {
 public:
  void Put(const char* text) override { output += text; }
  std::string output;
};

struct Conversion {
  std::string output;
  std::string messages;  // with the input's path written as in.csv
};

Conversion Convert(const std::string& log) {
  char name[] = "/tmp/net_csv_inf_test.XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* file = fdopen(fd, "wb");
  fwrite(log.data(), 1, log.size(), file);
  fclose(file);

  Conversion result;
  testing::internal::CaptureStdout();
  {
    velmo::CsvInf_T csv(name);
    Collector engine;
    engine.ReadRecords(&csv);
    result.output = engine.output;
  }
  result.messages = testing::internal::GetCapturedStdout();
  unlink(name);
  for (size_t at; (at = result.messages.find(name)) != std::string::npos;)
    result.messages.replace(at, strlen(name), "in.csv");
  return result;
}

std::string Report(const char* message, const char* cell, const char* item) {
  std::string line = std::string("CSV File Read Error:") + message + "  SEL=" + cell +
                     "  FILE=in.csv  SEL_DATA=" + item + "\n";
  return line;
}

struct Case {
  const char* name;
  const char* log;
  const char* output;
  std::string messages;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Conversion run = Convert(c.log);
    EXPECT_EQ(c.output, run.output) << c.name;
    EXPECT_EQ(c.messages, run.messages) << c.name;
  }
}

TEST(NetCsvInf_T, RecordHandlers) {
  const char* dup = "port duplicate error.(#con)";
  Check({
      {"empty field inside a pair", "#node,N\n#con,U1,,1,U2,2\n#con,U1,,1\n#all_list\n",
       "#module,U1\n,#port,1,N,U2.2\n#module,U2\n,#port,2,N,U1.1\n", Report(dup, "D3", "1")},
      {"odd item count and a lone module",
       "#node,N\n#con,U1,1,U2\n#con,U9\n#all_list\n", "#module,U1\n,#port,1,N,\n", ""},
      {"#con before any #node", "#con,U1,1,U2,2\n#all_list\n",
       "#module,U1\n,#port,1,,U2.2\n#module,U2\n,#port,2,,U1.1\n", ""},
      {"duplicate within a record", "#node,N\n#con,U1,1,U1,1,U2,1\n#all_list\n",
       "#module,U1\n,#port,1,N,U2.1\n#module,U2\n,#port,1,N,U1.1\n", Report(dup, "E2", "1")},
      {"duplicate across batches: the module still joins",
       "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U1,1,U3,1\n#all_list\n",
       "#module,U1\n,#port,1,A,U2.1\n#module,U2\n,#port,1,A,U1.1\n"
       "#module,U3\n,#port,1,B,U1\n",
       Report(dup, "C4", "1")},
      {"two batches on one net name",
       "#node,N\n#con,A,1,B,1\n#node,N\n#con,C,1,D,1\n#all_list\n",
       "#module,A\n,#port,1,N,B.1\n#module,B\n,#port,1,N,A.1\n"
       "#module,C\n,#port,1,N,D.1\n#module,D\n,#port,1,N,C.1\n",
       ""},
      {"connecting port found in an earlier batch of the same name",
       "#node,N\n#con,A,1,B,1\n#node,N\n#con,A,2,C,1\n#all_list\n",
       "#module,A\n,#port,1,N,B.1\n,#port,2,N,C.1\n#module,B\n,#port,1,N,A.1\n"
       "#module,C\n,#port,1,N,A.1\n",
       ""},
      {"nameless #node keeps the name but starts a batch",
       "#node,N\n#con,A,1\n#node\n#con,B,1\n#all_list\n",
       "#module,A\n,#port,1,N,\n#module,B\n,#port,1,N,\n",
       Report("parameter error.(#node)", "A3", "#node")},
      {"first non-empty #node name", "#node,,X,Y\n#con,A,1\n#all_list\n",
       "#module,A\n,#port,1,X,\n", ""},
      {"batches split by a listing", "#node,N\n#con,A,1\n#all_list\n#con,B,1\n#all_list\n",
       "#module,A\n,#port,1,N,\n#module,A\n,#port,1,N,\n#module,B\n,#port,1,N,\n", ""},
      {"pairs of one module in a row, and of modules alike but for a byte",
       "#node,N\n#con,CONNECTOR1,1,CONNECTOR1,2,CONNECTOR2,1,CONNECTOR,1,CONNECTOR1,3,"
       "CONNECTOR1,1\n#all_list\n",
       "#module,CONNECTOR\n,#port,1,N,CONNECTOR1.1,CONNECTOR2.1\n"
       "#module,CONNECTOR1\n,#port,1,N,CONNECTOR.1,CONNECTOR2.1\n"
       ",#port,2,N,CONNECTOR.1,CONNECTOR2.1\n,#port,3,N,CONNECTOR.1,CONNECTOR2.1\n"
       "#module,CONNECTOR2\n,#port,1,N,CONNECTOR.1,CONNECTOR1.1\n",
       Report(dup, "M2", "1")},
      {"case matters", "#node,N\n#con,U1,1,u1,1\n#all_list\n",
       "#module,U1\n,#port,1,N,u1.1\n#module,u1\n,#port,1,N,U1.1\n", ""},
      {"last batch never committed", "#node,N\n#con,A,1\n", "", ""},
      {"command words match exactly",
       "#NODE,X\n#node2,Y\nnode,Z\n,#node,Q\n  #node , W \n#con,A,1\n#all_list,B\n",
       "#module,A\n,#port,1,W,\n", ""},
      {"#nolist stores names once", "#nolist,G,G\n#nolist,G,,H\n#nolist\n", "", ""},
  });
}

TEST(NetCsvInf_T, ModuleListingCutOff) {
  const char* mark = ",\x81\x60";
  struct Cut {
    int others;
    std::string line;
  };
  const std::vector<Cut> cuts = {
      {0, ",#port,1,V,"},
      {4, ",#port,1,V,C1.1,C2.1,C3.1,C4.1"},
      {5, std::string(",#port,1,V,C1.1,C2.1,C3.1,C4.1,C5.1") + mark},
      {6, std::string(",#port,1,V,C1.1,C2.1,C3.1,C4.1,C5.1") + mark},
  };
  for (const Cut& cut : cuts) {
    std::string log = "#node,V\n#con,A0,1";
    for (int i = 1; i <= cut.others; ++i)
      log += ",C" + std::to_string(i) + ",1";
    log += "\n#all_list\n";
    Conversion run = Convert(log);
    EXPECT_EQ("#module,A0\n" + cut.line + "\n",
              run.output.substr(0, run.output.find('\n', 11) + 1))
        << cut.others << " others";
  }
}

TEST(NetCsvInf_T, ModuleListingShowsTheFirstConnectingPort) {
  Conversion run = Convert("#node,N\n#con,A,1,B,9,B,3,B,5\n#all_list\n");
  EXPECT_EQ("#module,A\n,#port,1,N,B.3\n#module,B\n,#port,3,N,A.1\n"
            ",#port,5,N,A.1\n,#port,9,N,A.1\n",
            run.output);
}

// A module with many ports (an IC) is met on each of its nets: its
// connecting port is still its first port, in port order, on the net, from
// whichever batch of that name it came.
TEST(NetCsvInf_T, ModuleListingOfALargeModule) {
  std::string log = "#node,A\n#con,U1,p30,X,1\n";
  for (int i = 0; i < 30; ++i)
    log += "#node,S" + std::to_string(i) + "\n#con,U1,p" + std::to_string(10 + i) + "\n";
  log += "#node,A\n#con,U1,p12x,U1,p05,Y,1\n#all_list\n";
  Conversion run = Convert(log);
  // X met U1 through p30, but p05 (a later batch of the same name) comes
  // first in U1's port order.
  const std::string x = "#module,X\n,#port,1,A,U1.p05\n";
  const std::string y = "#module,Y\n,#port,1,A,U1.p05\n";
  EXPECT_NE(std::string::npos, run.output.find(x)) << run.output;
  EXPECT_NE(std::string::npos, run.output.find(y)) << run.output;
  EXPECT_NE(std::string::npos, run.output.find(",#port,p30,A,X.1\n"));
  EXPECT_NE(std::string::npos, run.output.find(",#port,p05,A,Y.1\n"));
  EXPECT_NE(std::string::npos, run.output.find(",#port,p12x,A,Y.1\n"));
}

// Every table lists every port afresh, however many tables came before:
// here every 255th table lists the ports and the tables between list none,
// so a mark left from an earlier table would hide them.
TEST(NetCsvInf_T, ManyTablesEachListEveryPort) {
  std::string log = "#node,N\n#con,U1,1,U2,1,R1,2\n#node,M\n#con,U1,2,U2,3\n";
  const std::string table = "#netname,U1\nN,1,R1,2,U2,1\nM,2,U2,3\n";
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    if (i % 255 == 0) {
      log += "#list,U1\n";
      expected += table;
    } else {
      log += "#list\n";
      expected += "#netname\n";
    }
  }
  Conversion run = Convert(log);
  EXPECT_EQ(expected, run.output);
}

TEST(NetCsvInf_T, ConnectionTable) {
  Check({
      {"no columns", "#node,N\n#con,A,1\n#list\n#list,,\n#list,X\n",
       "#netname\n#netname\n#netname\n", Report("module undefine.(#list)", "B5", "X")},
      {"module named twice", "#node,N\n#con,U1,1,U2,1\n#list,U1,U1\n",
       "#netname,U1,U1\nN,1,,U2,1\n", ""},
      {"#nolist before and after a table",
       "#node,GND\n#con,U1,1,U2,1\n#node,S\n#con,U1,2,U2,2\n#list,U1,U2\n"
       "#nolist,GND\n#list,U1,U2\n",
       "#netname,U1,U2\nGND,1,1\nS,2,2\n#netname,U1,U2\nS,2,2\n", ""},
      {"open net is committed first", "#node,N\n#con,A,1,B,2\n#list,B\n",
       "#netname,B\nN,2,A,1\n", ""},
      {"ports without a column never start a row",
       "#node,N\n#con,A,1,B,2\n#node,M\n#con,A,3\n#list,B\n", "#netname,B\nN,2,A,1\n", ""},
      {"remainder in member then port order",
       "#node,N\n#con,U1,1,R2,2,R1,4,R1,3\n#list,U1\n", "#netname,U1\nN,1,R1,3,R1,4,R2,2\n",
       ""},
      {"separate batches on one net name start their own rows",
       "#node,N\n#con,U1,1,U2,1\n#node,N\n#con,U1,2,U3,1\n#list,U1\n",
       "#netname,U1\nN,1,U2,1\nN,2,U3,1\n", ""},
      {"each table starts afresh", "#node,N\n#con,U1,1,U2,1\n#list,U1\n#list,U2\n",
       "#netname,U1\nN,1,U2,1\n#netname,U2\nN,1,U1,1\n", ""},
      // R1's port on N of the other batch of that name is gathered too:
      // nets are the same by their text, whatever batch holds them.
      {"gathering across batches of one net name",
       "#node,N\n#con,U2,1,R1,1\n#node,N\n#con,U1,1,R1,2\n#list,U1\n",
       "#netname,U1\nN,1,R1,1,R1,2\n", ""},
      // A column's ports are kept from its first table on: those it gains
      // later join the next table in port order.
      {"ports gained after a table",
       "#node,N\n#con,U1,b,R1,1\n#list,U1\n#node,M\n#con,U1,c,U1,a,R2,1\n#list,U1\n",
       "#netname,U1\nN,b,R1,1\n#netname,U1\nM,a,R2,1\nN,b,R1,1\nM,c\n", ""},
      // Ports on an excluded net drop out of the walk; a net excluded after
      // a table, and ports gained on it later, give no row either.
      {"net excluded between tables, then more ports",
       "#node,G\n#con,U1,2,R1,1\n#node,S\n#con,U1,3,R2,1\n#list,U1\n#nolist,G\n#list,U1\n"
       "#node,G\n#con,U1,1,R3,1\n#node,T\n#con,U1,0,R4,1\n#list,U1\n",
       "#netname,U1\nG,2,R1,1\nS,3,R2,1\n#netname,U1\nS,3,R2,1\n"
       "#netname,U1\nT,0,R4,1\nS,3,R2,1\n",
       ""},
  });
}

// A port first written by the 256th table (the numbers of an 8-bit mark
// would have wrapped to where a port never written stands).
TEST(NetCsvInf_T, PortFirstWrittenInThe256thTable) {
  std::string log = "#node,N\n#con,U1,1,U2,1\n";
  std::string expected;
  for (int i = 1; i < 256; ++i) {
    log += "#list\n";
    expected += "#netname\n";
  }
  log += "#list,U1\n";
  expected += "#netname,U1\nN,1,U2,1\n";
  EXPECT_EQ(expected, Convert(log).output);
}

}  // namespace
