// A list on the runtime heap: a count and a block of elements that grows one
// element at a time. Elements are plain values; an owner that keeps heap
// texts in its elements frees them before it frees the list.
#pragma once

#include <cstdint>

#include "platform/runtime.h"

namespace velmora {

template <class T>
struct List {
  int32_t count;
  T* items;
};

template <class T>
List<T>* NewList() {
  auto* list = static_cast<List<T>*>(rt::Alloc(sizeof(List<T>)));
  list->count = 0;
  list->items = nullptr;
  return list;
}

template <class T>
void Append(List<T>& list, const T& value) {
  const int32_t bytes = static_cast<int32_t>((list.count + 1) * sizeof(T));
  list.items = static_cast<T*>(list.items ? rt::Resize(list.items, bytes) : rt::Alloc(bytes));
  list.items[list.count++] = value;
}

// Empties the list; its elements must own nothing any more.
template <class T>
void Clear(List<T>& list) {
  rt::Free(list.items);
  list.items = nullptr;
  list.count = 0;
}

template <class T>
void FreeList(List<T>* list) {
  if (!list) return;
  rt::Free(list->items);
  rt::Free(list);
}

}  // namespace velmora
