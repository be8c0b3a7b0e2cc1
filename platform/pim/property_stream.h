// A stream over one stream property of an item (the contact's picture):
// read from the bytes the item had when it was opened, or written into a
// buffer that Commit hands to the item.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "platform/pim/pim_types.h"

namespace pim {

class Item;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

class PropertyStream : public boost::intrusive_ref_counter<PropertyStream> {
 public:
  PropertyStream(boost::intrusive_ptr<Item> item, CEPROPID id, DWORD access, std::vector<uint8_t> bytes);

  HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position);
  HRESULT Read(void* buffer, ULONG count, ULONG* read);
  HRESULT Write(const void* buffer, ULONG count, ULONG* written);
  HRESULT Commit(DWORD flags);

 private:
  boost::intrusive_ptr<Item> item_;
  CEPROPID id_;
  DWORD access_;
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
};

}  // namespace pim
