// The output formats: one value, chosen on the command line, that selects
// the writers of a run (MakeRequestWriter). Nothing else tests it.

#ifndef TAVRIN_FORMAT_H_
#define TAVRIN_FORMAT_H_

enum class Format {
  kList,  // the connection list: "#list" tables and "#all_list" listings
  kPins,  // the pin table: a part,pin,net line for each pin a request shows
};

#endif  // TAVRIN_FORMAT_H_
