#include "revision_compare.h"

#include <algorithm>
#include <cassert>

#include "index/module_walk.h"
#include "velmo/schar.h"

namespace {

// Whether the nets of two batches (of either revision) have one name.
bool SameName(const batch_T* a, const batch_T* b) {
  return a->netLength == b->netLength && a->net->Padded().Equals(b->net->Get(), b->netLength);
}

}  // namespace

RevisionCompare_T::RevisionCompare_T(NetlistIndex_T* earlier, NetlistIndex_T* later)
    : before(earlier),
      after(later),
      beforeNets(earlier->BatchCount()),
      afterNets(later->BatchCount()) {
  // A net's number is that of a batch; the numbers stay below the marks.
  assert(earlier->BatchCount() < kMixed && later->BatchCount() < kMixed);
}

// Parts in name order on both sides, as the listing walks them: a part of
// one side alone gives all its pins to that side.
void RevisionCompare_T::MergeParts() {
  ModuleWalk_T earlier(before->ModulesInOrder(), true);
  ModuleWalk_T later(after->ModulesInOrder(), true);
  mod_T* was;
  mod_T* is;
  node_T* const* wasPins;
  node_T* const* isPins;
  size_t wasCount;
  size_t isCount;
  bool moreBefore = earlier.Next(&was, &wasPins, &wasCount);
  bool moreAfter = later.Next(&is, &isPins, &isCount);
  while (moreBefore || moreAfter) {
    const int order = !moreAfter   ? -1
                      : !moreBefore ? 1
                                    : velmo::CompareNames(was->name->Get(), is->name->Get());
    if (order < 0) {
      MergePins(was, wasPins, wasCount, nullptr, 0);
    } else if (order > 0) {
      MergePins(is, nullptr, 0, isPins, isCount);
    } else {
      MergePins(is, wasPins, wasCount, isPins, isCount);
    }
    if (order <= 0)
      moreBefore = earlier.Next(&was, &wasPins, &wasCount);
    if (order >= 0)
      moreAfter = later.Next(&is, &isPins, &isCount);
  }
}

// One part's pins on both sides, each side in port order.
void RevisionCompare_T::MergePins(const mod_T* part, node_T* const* was, size_t wasCount,
                                  node_T* const* is, size_t isCount) {
  size_t i = 0;
  size_t j = 0;
  while (i < wasCount || j < isCount) {
    const int order = j == isCount   ? -1
                      : i == wasCount ? 1
                                      : velmo::CompareNames(was[i]->port->Get(), is[j]->port->Get());
    if (order < 0)
      changed.push_back(Pin_T{part, was[i++], nullptr});
    else if (order > 0)
      changed.push_back(Pin_T{part, nullptr, is[j++]});
    else
      NoteShared(part, was[i++], is[j++]);
  }
}

// A net's partner once `net` is found on the other side of one of its
// pins: that net, while it is the only one.
void RevisionCompare_T::Join(uint32_t* partner, uint32_t net) {
  if (*partner == kNoPartner)
    *partner = net;
  else if (*partner != net)
    *partner = kMixed;
}

// A pin of both revisions: on nets of other names it moved, or its net was
// renamed; what it tells of its two nets decides which, once every pin is
// merged.
void RevisionCompare_T::NoteShared(const mod_T* part, const node_T* was, const node_T* is) {
  if (SameName(before->BatchOf(was), after->BatchOf(is)))
    return;
  changed.push_back(Pin_T{part, was, is});
  const uint32_t from = before->NetOf(was);
  const uint32_t to = after->NetOf(is);
  const bool gone = Alone(before, after, was, &beforeNets);
  const bool fresh = Alone(after, before, is, &afterNets);
  if (gone) {
    if (beforeNets[from].partner == kNoPartner)
      leftNets.push_back(from);
    Join(&beforeNets[from].partner, to);
  }
  if (fresh)
    Join(&afterNets[to].partner, from);
}

// Whether the net of `pin`, of the revision `own`, is one of that revision
// alone: `other` has no net of its name.
bool RevisionCompare_T::Alone(NetlistIndex_T* own, const NetlistIndex_T* other,
                              const node_T* pin, std::vector<Net_T>* nets) {
  Net_T& net = (*nets)[own->NetOf(pin)];
  if (net.presence == Net_T::kUnknown) {
    const batch_T* batch = own->BatchOf(pin);
    net.presence = other->HasNet(batch->net->Get(), batch->netLength) ? Net_T::kInBoth
                                                                       : Net_T::kAlone;
  }
  return net.presence == Net_T::kAlone;
}

// An earlier net alone whose shared pins all went to one later net alone,
// whose shared pins all came from it, was renamed to it. Only the nets of
// one side alone have partners: a net of both sides is never the partner's
// partner.
void RevisionCompare_T::FindRenames() {
  for (uint32_t from : leftNets) {
    Net_T& net = beforeNets[from];
    if (net.partner == kMixed || afterNets[net.partner].partner != from)
      continue;
    net.renamed = true;
    renames.push_back(Rename_T{before->Batch(from)->net->Get(),
                               after->Batch(net.partner)->net->Get()});
  }
  std::sort(renames.begin(), renames.end(), [](const Rename_T& a, const Rename_T& b) {
    return velmo::CompareNames(a.from, b.from) < 0;
  });
}

bool RevisionCompare_T::Renamed(const Pin_T& pin) const {
  const Net_T& net = beforeNets[before->NetOf(pin.before)];
  return net.renamed && net.partner == after->NetOf(pin.after);
}

ChangeCounts_T RevisionCompare_T::Write(ChangeWriter_T* writer, const ChangeReadings_T& readings,
                                        TextSink_T* out) {
  MergeParts();
  FindRenames();
  ChangeCounts_T counts;
  writer->Begin(readings, out);
  for (const Rename_T& rename : renames) {
    writer->Add(Change_T{Change_T::kRenamed, "", "", rename.from, rename.to}, out);
    ++counts.renamed;
  }
  for (const Pin_T& pin : changed) {
    const char* part = pin.part->name->Get();
    const char* port = (pin.after != nullptr ? pin.after : pin.before)->port->Get();
    const char* was = pin.before == nullptr ? "" : before->BatchOf(pin.before)->net->Get();
    const char* is = pin.after == nullptr ? "" : after->BatchOf(pin.after)->net->Get();
    if (pin.before == nullptr) {
      writer->Add(Change_T{Change_T::kAdded, part, port, was, is}, out);
      ++counts.added;
    } else if (pin.after == nullptr) {
      writer->Add(Change_T{Change_T::kRemoved, part, port, was, is}, out);
      ++counts.removed;
    } else if (!Renamed(pin)) {
      writer->Add(Change_T{Change_T::kMoved, part, port, was, is}, out);
      ++counts.moved;
    }
  }
  return counts;
}
