// tavrin_csv: converts a netlist log into a connection list.
//
//   tavrin_csv [options] in.csv out.csv
//
// See driver.h for the exit statuses, and tavrin_csv --help.

#include "driver.h"

int main(int argc, char** argv) {
  return TavrinMain(argc, argv);
}
