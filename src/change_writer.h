// ChangeWriter_T: what a comparison of two revisions writes, in one output
// format: the change list, a row per change.
//
//   change,part,pin,old_net,new_net
//   renamed,,,A,B
//   moved,U1,3,C,D
//
// RevisionCompare_T finds the changes and hands them over one at a time in
// the list's order; a writer turns them into its format, which it hands to
// a TextSink_T, and the run ends it (Finish) as it ends the requests'
// writer. The run's format selects the writer once (MakeChangeWriter,
// request_writer.h); every writer takes the same rows.

#ifndef TAVRIN_CHANGE_WRITER_H_
#define TAVRIN_CHANGE_WRITER_H_

#include <cassert>
#include <string>

#include "text_sink.h"

// The columns of the change list, in order: its header.
inline constexpr int kChangeColumnCount = 5;
inline constexpr const char* kChangeColumns[kChangeColumnCount] = {"change", "part", "pin",
                                                                   "old_net", "new_net"};

// One row of the change list. The texts are the models' names, borrowed for
// the call that hands the row over.
struct Change_T {
  enum Kind { kRenamed, kMoved, kAdded, kRemoved };

  Kind kind;
  // "" where the change has none: a renamed net's part and pin, an added
  // pin's old net, a removed pin's new net.
  const char* part;
  const char* pin;
  const char* oldNet;
  const char* newNet;

  // The text of column `column` (as kChangeColumns names them): the kind's
  // word, then the four names. REQUIRES: 0 <= column < kChangeColumnCount.
  const char* Field(int column) const {
    static const char* const kWords[] = {"renamed", "moved", "added", "removed"};
    const char* const fields[kChangeColumnCount] = {kWords[kind], part, pin, oldNet, newNet};
    assert(column >= 0 && column < kChangeColumnCount);
    return fields[column];
  }

  // Whether the text of column `column` is a name of the earlier log (else
  // of the later one, or a word of the list): the old net, and a removed
  // pin's part and pin. REQUIRES: 0 <= column < kChangeColumnCount.
  bool FromEarlier(int column) const {
    assert(column >= 0 && column < kChangeColumnCount);
    return column == 3 || (kind == kRemoved && (column == 1 || column == 2));
  }
};

// How each revision's log was read: its names' bytes as UTF-8, or as
// Shift-JIS (see velmo::CsvInf_T), for a writer that decodes them.
struct ChangeReadings_T {
  bool earlierUtf8 = false;
  bool laterUtf8 = false;
};

class ChangeWriter_T {
 public:
  virtual ~ChangeWriter_T() = default;

  // The list's header, before the first row; the rows' names were read as
  // `readings` tells.
  virtual void Begin(const ChangeReadings_T& readings, TextSink_T* out) = 0;

  // The next row of the list.
  virtual void Add(const Change_T& change, TextSink_T* out) = 0;

  // The end of the run, after the last row: whatever the writer still
  // holds goes out. False when it cannot be written; `error` is then a
  // message to tell before the write failure, or empty.
  virtual bool Finish(TextSink_T* out, std::string* error) = 0;
};

#endif  // TAVRIN_CHANGE_WRITER_H_
