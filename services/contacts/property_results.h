// What a contact's batch read and batch write answer.
#pragma once

namespace Velora::services::contacts {

struct GetPropertyResult {
  enum Value { Success = 0, Failed = 1 };
};

struct SetPropertyResult {
  enum Value { Success = 0, WriteFailed = 2, NullProperty = 3 };
};

}  // namespace Velora::services::contacts
