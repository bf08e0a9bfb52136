#include "velmo/mem_fp.h"

#include <cstddef>
#include <new>

#include "velmo/none.h"
#include "velmo/schar.h"

namespace velmo {

namespace {

void* AllocNode(int32_t bytes) {
  return ::operator new(static_cast<size_t>(bytes));
}

void FreeNode(void* storage) {
  if (storage != NONE)
    ::operator delete(storage);
}

void* TakeData(MemHeader_T* key) {
  return key->data;
}

void ReleaseData(MemHeader_T*, void*) {}

}  // namespace

MemHeader_T::MemHeader_T() : data(NONE), name(nullptr), number(0) {}

int CompareName(MemHeader_T* key, void* element) {
  const sChar* nameOf = *static_cast<sChar**>(element);
  const unsigned char* a = reinterpret_cast<const unsigned char*>(nameOf->Get());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(key->name);
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  if (*a == *b)
    return 0;
  return *a < *b ? 1 : -1;
}

int CompareNumber(MemHeader_T* key, void* element) {
  int32_t number = *static_cast<int32_t*>(element);
  if (key->number == number)
    return 0;
  return key->number > number ? 1 : -1;
}

MEM_FP::MEM_FP(MemHeader_T* listKey) {
  Init(listKey);
  compare = CompareName;
}

MEM_FP::MEM_FP(MemHeader_T* listKey, int32_t) {
  Init(listKey);
  compare = CompareNumber;
}

void MEM_FP::Init(MemHeader_T* listKey) {
  head = NONE;
  tail = NONE;
  cursor = NONE;
  key = listKey;
  allocNode = AllocNode;
  freeNode = FreeNode;
  takeData = TakeData;
  releaseData = ReleaseData;
}

MEM_FP::~MEM_FP() {
  Clear();
}

MemNode_T* MEM_FP::First() {
  cursor = head;
  return cursor;
}

MemNode_T* MEM_FP::Next() {
  if (cursor == NONE)
    return NONE;
  cursor = cursor->next;
  return cursor;
}

int MEM_FP::Find() {
  if (cursor == NONE)
    cursor = head;
  if (cursor == NONE)
    return -1;
  int direction = 0;
  MemNode_T* last = NONE;
  while (cursor != NONE) {
    int r = compare(key, cursor->data);
    if (r == 0)
      return 0;
    if (direction == 0)
      direction = r;
    if (r != direction)
      return r;
    last = cursor;
    cursor = r == 1 ? cursor->next : cursor->prev;
  }
  cursor = last;
  return direction;
}

void* MEM_FP::Insert() {
  int r = Find();
  if (r == 0)
    return Data();
  void* element = takeData(key);
  MemNode_T* node = NewNode();
  node->data = element;
  if (r == 1)
    LinkAfter(node);
  else
    LinkBefore(node);
  return element;
}

void* MEM_FP::Append() {
  void* element = takeData(key);
  MemNode_T* node = NewNode();
  node->data = element;
  cursor = tail;
  LinkAfter(node);
  return element;
}

void MEM_FP::Delete() {
  if (cursor == NONE)
    return;
  if (cursor->data != NONE) {
    releaseData(key, cursor->data);
    cursor->data = NONE;
  }
  Unlink();
}

void MEM_FP::Clear() {
  MemNode_T* node = head;
  while (node != NONE) {
    cursor = node;
    MemNode_T* following = NextNode();
    Delete();
    node = following;
  }
  head = NONE;
  tail = NONE;
  cursor = NONE;
}

MemNode_T* MEM_FP::NewNode() {
  MemNode_T* node = static_cast<MemNode_T*>(allocNode(sizeof(MemNode_T)));
  node->prev = NONE;
  node->next = NONE;
  node->data = NONE;
  return node;
}

void MEM_FP::LinkAfter(MemNode_T* node) {
  if (cursor == NONE) {
    head = node;
    tail = node;
  } else {
    MemNode_T* successor = cursor->next;
    node->prev = cursor;
    node->next = successor;
    cursor->next = node;
    if (successor != NONE)
      successor->prev = node;
    else
      tail = node;
  }
  cursor = node;
}

void MEM_FP::LinkBefore(MemNode_T* node) {
  if (cursor == NONE) {
    head = node;
    tail = node;
  } else {
    MemNode_T* predecessor = cursor->prev;
    node->next = cursor;
    node->prev = predecessor;
    cursor->prev = node;
    if (predecessor != NONE)
      predecessor->next = node;
    else
      head = node;
  }
  cursor = node;
}

void MEM_FP::Unlink() {
  if (cursor == NONE)
    return;
  MemNode_T* node = cursor;
  MemNode_T* predecessor = node->prev;
  MemNode_T* successor = node->next;
  if (predecessor != NONE)
    predecessor->next = successor;
  else
    head = successor;
  if (successor != NONE)
    successor->prev = predecessor;
  else
    tail = predecessor;
  freeNode(node);
  if (successor != NONE)
    cursor = successor;
  else
    cursor = predecessor;
}

}  // namespace velmo
