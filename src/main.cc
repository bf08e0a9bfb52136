// tavrin_csv: converts a netlist log into a connection list.
//
//   tavrin_csv [options] in.csv out.csv
//
// See driver.h for the exit statuses, and tavrin_csv --help.

#include "driver.h"
#include "velmo/system.h"

int main(int argc, char** argv) {
  velmo::sys::Process_T process(argc, argv);
  return TavrinMain(process.Count(), process.Values());
}
