// A small byte stream over one file of the device, for reading the
// configuration file, XML documents and preview descriptions. The typed
// writers lay values out little-endian with fixed sizes. Every operation
// answers failure by its result (false, -1 or 0) and never throws or logs.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

class FileStream {
 public:
  FileStream() = default;
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens an existing file for reading, after closing any file held; the
  // mode is ignored (callers pass 3). False for a null path, a missing file
  // or one whose size cannot be had; the stream is closed then.
  bool Open(const char16_t* path, int32_t mode);
  // Creates the file, or empties an existing one, for writing, after closing
  // any file held; false (and closed) when that fails.
  bool OpenForWriting(const char16_t* path);

  virtual int32_t GetLength() const;
  virtual int32_t GetPosition() const;
  // Seeks from the beginning, then reads; -1 when closed, for a null buffer,
  // a negative offset or count, or when the seek fails.
  virtual int32_t ReadAt(void* buffer, int32_t offset, int32_t count);
  // The number of bytes read (0 at the end of the file); -1 when closed, for
  // a null buffer, a negative count or when the read fails.
  virtual int32_t Read(void* buffer, int32_t count);
  // origin 1: from the current position, 2: from the end, anything else: from
  // the beginning. The new position; 0 when closed or when the seek fails.
  virtual int32_t Seek(int32_t offset, int32_t origin);
  // An int32 count of UTF-16 code units, then the units; true only when all
  // of it was written.
  virtual bool WriteString(Velora::string text);
  virtual bool WriteInt(int32_t value);
  virtual bool WriteUInt(uint32_t value);
  // One byte, 0 or 1.
  virtual bool WriteBool(bool value);
  // The number of bytes written; -1 when closed, for a null buffer, a
  // negative count or when the write fails. The length stays as it was
  // taken at the open.
  virtual int32_t Write(const void* buffer, int32_t count);
  virtual void Close();

 private:
  bool OpenHandle(const char16_t* path, int flags);
  bool WriteAll(const void* buffer, int32_t count);

  int32_t m_length = 0;
  int32_t m_position = 0;
  int m_handle = -1;  // the host file descriptor, -1 when closed
};
