// ModuleListing_T: "#all_list" as the connection list writes it.
//
//   #module,U1
//   ,#port,1,N1,R5.2,U2.3
//
// One module line per module in name order, then one line per port with its
// net and the other modules of the port's batch, each with its first port
// on that net. After `mostEntries` entries (0: no limit) the line ends with
// the cut-off mark, even when nothing more was left out: a comma and the
// wave dash, in Shift-JIS (81 60) or, when the input is read as UTF-8, in
// UTF-8 (E3 80 9C, U+301C).
//
// Every batch is formatted once per listing, up front and in batch order
// (its net and the entries of its first members), so that a port line is
// at most two pieces of its batch's text.

#ifndef TAVRIN_MODULE_LISTING_H_
#define TAVRIN_MODULE_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/netlist_index.h"
#include "index/records.h"
#include "line_buffer.h"
#include "text_sink.h"

class ModuleListing_T {
 public:
  // A listing of the model `index` holds, formatted as it stands.
  // REQUIRES: mostEntries >= 0.
  ModuleListing_T(NetlistIndex_T* index, int32_t mostEntries, bool utf8);

  ModuleListing_T(const ModuleListing_T&) = delete;
  ModuleListing_T& operator=(const ModuleListing_T&) = delete;

  // Writes the whole listing to `out`, a piece of some 64 KiB at a time.
  void Write(TextSink_T* out);

 private:
  // What one batch shows on its port lines: its net as a field and a
  // comma, then the entries of its first members joined by commas. Every
  // port of a batch shares its member list and net, so all its lines list
  // the same modules with the same connecting ports; only the line's own
  // module is left out, so the first mostEntries + 1 members are all a line
  // can show.
  //
  // An entry is "MODULE.PORT", or the module alone when it has no port on
  // the net (all its pairs in the batch were duplicates). A batch's entries
  // are numbered from `firstEntry` in the listing's arrays of entry members
  // and entry ends; each entry after the first begins just after the comma
  // that ends the one before.
  struct FormattedBatch_T {
    size_t text;         // where its text begins in the listing's texts
    uint32_t netLength;  // its net field and comma
    uint32_t entryCount;
    size_t firstEntry;
  };

  static constexpr size_t kUnmeasured = SIZE_MAX - 1;

  // The length of `mod`'s name written as it stands, or SIZE_MAX when it
  // is written quoted; measured once per listing, as a module is among the
  // entries of many batches.
  size_t NameLength(const mod_T* mod) {
    size_t& length = nameLengths[mod->id];
    if (length == kUnmeasured)
      length = PlainLength(mod->name->Get());
    return length;
  }

  void Format(const batch_T* batch);
  void AddEntry(const mod_T* member, const node_T* connecting, bool first);
  void WriteModuleLine(const mod_T* mod, LineBuffer_T* out);
  void WritePortLine(const mod_T* mod, const node_T* port, LineBuffer_T* out);

  NetlistIndex_T* index;
  std::vector<FormattedBatch_T> batches;     // by batch number
  std::vector<const mod_T*> entryMembers;    // by entry
  std::vector<size_t> entryEnds;             // by entry: where its text ends
  size_t nextEntry = 0;                      // the first entry not yet formatted
  LineBuffer_T texts;
  size_t shown;                     // members formatted per batch
  size_t mostEntries;               // on one line (SIZE_MAX: no limit)
  const char* cutOffMark;
  size_t cutOffLength;
  std::vector<size_t> nameLengths;  // by module id
};

#endif  // TAVRIN_MODULE_LISTING_H_
