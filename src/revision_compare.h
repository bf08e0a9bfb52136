// RevisionCompare_T: what changed between two revisions of a board, pin by
// pin, from the model of the earlier log to that of the later one.
//
// A pin is a port of a part (a module); the revisions share it when both
// have a part of that name with a port of that name. A pin of one revision
// alone was removed or added; a shared pin on nets of other names moved,
// unless its old net was renamed to its new one. A net (a name that a pin
// is on) A is renamed to B when A is a net of the earlier revision alone, B
// one of the later alone, and the shared pins on A are those on B, one at
// least: pins added to B or removed from A do not count, and a shared pin
// moving onto either or off it makes it no rename. A net named alike in
// both is never renamed; a renamed net's pins are not moved.
//
// The change list: the renamed nets by old name, then the pins' changes by
// part and within a part by pin, whatever their kind, in the order the
// listing writes them. Names compare as the bytes they were read as.
//
// Its cost: one merge of the two models' pins (each in the order the index
// hands them out), a look-up in the other model of each net that a moved
// pin leaves or joins, and a sort of the renamed nets.

#ifndef TAVRIN_REVISION_COMPARE_H_
#define TAVRIN_REVISION_COMPARE_H_

#include <cstdint>
#include <vector>

#include "change_writer.h"
#include "index/netlist_index.h"
#include "index/records.h"
#include "text_sink.h"

// How many rows of each kind a change list holds.
struct ChangeCounts_T {
  int64_t renamed = 0;
  int64_t moved = 0;
  int64_t added = 0;
  int64_t removed = 0;
};

class RevisionCompare_T {
 public:
  // A comparison of `before`, the earlier revision's model, with `after`,
  // the later one's. REQUIRES: both models are whole (each log read to its
  // end, the open net committed) and outlive the comparison.
  RevisionCompare_T(NetlistIndex_T* before, NetlistIndex_T* after);

  RevisionCompare_T(const RevisionCompare_T&) = delete;
  RevisionCompare_T& operator=(const RevisionCompare_T&) = delete;

  // Hands the whole change list, from its header on, to `writer` for
  // `out`, the logs read as `readings` tells (ending the writer is the
  // run's: ChangeWriter_T::Finish); returns how many rows of each kind it
  // holds. REQUIRES: called once.
  ChangeCounts_T Write(ChangeWriter_T* writer, const ChangeReadings_T& readings, TextSink_T* out);

 private:
  // A pin that changed: a part's port in the earlier revision, in the later
  // one, or in both (then on nets of other names). A side without it is
  // null.
  struct Pin_T {
    const mod_T* part;
    const node_T* before;
    const node_T* after;
  };

  // What the renames need of a net of one revision: whether the other
  // revision has a net of its name (looked up once, when a moved pin first
  // leaves or joins it), and, for a net of its own revision alone, the
  // other revision's net that its shared pins moved to or came from.
  struct Net_T {
    enum Presence : uint8_t { kUnknown, kInBoth, kAlone };
    Presence presence = kUnknown;
    bool renamed = false;         // (earlier nets) renamed to `partner`
    uint32_t partner = kNoPartner;
  };
  static const uint32_t kNoPartner = UINT32_MAX;  // no shared pin moved yet
  static const uint32_t kMixed = UINT32_MAX - 1;  // more than one net

  // A renamed net, by its two names.
  struct Rename_T {
    const char* from;
    const char* to;
  };

  void MergeParts();
  void MergePins(const mod_T* part, node_T* const* before, size_t beforeCount,
                 node_T* const* after, size_t afterCount);
  void NoteShared(const mod_T* part, const node_T* before, const node_T* after);
  static void Join(uint32_t* partner, uint32_t net);
  bool Alone(NetlistIndex_T* own, const NetlistIndex_T* other, const node_T* pin,
             std::vector<Net_T>* nets);
  void FindRenames();
  bool Renamed(const Pin_T& pin) const;

  NetlistIndex_T* before;
  NetlistIndex_T* after;
  std::vector<Pin_T> changed;        // in the list's order
  std::vector<Net_T> beforeNets;     // by net number
  std::vector<Net_T> afterNets;
  std::vector<uint32_t> leftNets;    // earlier nets alone that a pin left
  std::vector<Rename_T> renames;     // by old name, once found
};

#endif  // TAVRIN_REVISION_COMPARE_H_
