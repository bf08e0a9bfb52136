// Elements and lists for the list tests: like the engine's records, an
// element's first field points to the sChar holding its name, and a list
// owns its elements the way the engine's owners do: it destroys them, then
// the list frees only its nodes.

#ifndef TAVRIN_TESTS_VELMO_NAMED_H_
#define TAVRIN_TESTS_VELMO_NAMED_H_

#include <string>

#include "gtest/gtest.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"
#include "velmo/schar.h"

struct Named {
  velmo::sChar* name;
  explicit Named(const char* text) : name(new velmo::sChar(text)) {}
  ~Named() { delete name; }
  Named(const Named&) = delete;
  Named& operator=(const Named&) = delete;
};

class NamedList {
 public:
  explicit NamedList(velmo::MEM_FP::Indexing indexing = velmo::MEM_FP::kIndexLong)
      : list(&key) {
    list.SetIndexing(indexing);
  }
  ~NamedList() { DeleteAll(); }

  NamedList(const NamedList&) = delete;
  NamedList& operator=(const NamedList&) = delete;

  // Destroys every element; the nodes stay, holding dangling elements
  // until the list is cleared.
  void DeleteAll() {
    for (list.First(); list.Node() != velmo::NONE; list.Next())
      delete static_cast<Named*>(list.Data());
  }

  // Inserts a new element named `name`; returns the element the list holds
  // for that name.
  Named* Insert(const std::string& name) {
    Named* element = new Named(name.c_str());
    key.name = element->name->Get();
    key.data = element;
    Named* stored = static_cast<Named*>(list.Insert());
    if (stored != element)
      delete element;
    return stored;
  }

  void Append(const std::string& name) {
    key.data = new Named(name.c_str());
    list.Append();
  }

  // Inserts the one-letter names of `contents`, written "b d f".
  void InsertAll(const std::string& contents) {
    for (size_t start = 0; start < contents.size(); start += 2)
      Insert(contents.substr(start, 1));
  }

  int Find(const std::string& name) {
    key.name = name.c_str();
    return list.Find();
  }

  // Makes the element named `name` current ("-" clears the cursor).
  void Select(const std::string& name) {
    list.SetCursor(velmo::NONE);
    if (name == "-")
      return;
    for (list.First(); list.Node() != velmo::NONE; list.Next()) {
      if (name == Name(list.Node()))
        return;
    }
    ADD_FAILURE() << "no element " << name;
  }

  // The node at `position` in list order (NONE past the end); the cursor
  // stays.
  velmo::MemNode_T* At(int position) {
    velmo::MemNode_T* node = Head();
    for (int i = 0; i < position && node != velmo::NONE; ++i)
      node = node->next;
    return node;
  }

  static std::string Name(velmo::MemNode_T* node) {
    return node == velmo::NONE ? "-" : static_cast<Named*>(node->data)->name->Get();
  }
  std::string Current() const { return Name(list.Node()); }

  // The names in list order, joined by spaces; the cursor stays.
  std::string Names() {
    std::string names;
    for (velmo::MemNode_T* node = Head(); node != velmo::NONE; node = node->next)
      names += (names.empty() ? "" : " ") + Name(node);
    return names;
  }

  int Size() {
    int size = 0;
    for (velmo::MemNode_T* node = Head(); node != velmo::NONE; node = node->next)
      ++size;
    return size;
  }

  velmo::MemHeader_T key;
  velmo::MEM_FP list;

 private:
  velmo::MemNode_T* Head() {
    velmo::MemNode_T* saved = list.Node();
    velmo::MemNode_T* head = list.First();
    list.SetCursor(saved);
    return head;
  }
};

#endif  // TAVRIN_TESTS_VELMO_NAMED_H_
