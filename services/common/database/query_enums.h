// The enumerations of the query interfaces. Each is a Value type inside a
// struct named for it, so that the short member names (And, Or, LT ...) do
// not collide across enumerations or with the namespace; the numbers are
// what scripts and the services' stores exchange, so they never change. The
// three a script hands over have a fixed underlying type: a script may pass
// any number, and the store that refuses it must be able to hold it first.
#pragma once

namespace Velora::database {

struct Operator {
  enum Value : int {
    Equals = 0,
    DoesNotEqual = 1,
    Like = 2,
    UnLike = 3,
    LT = 4,
    GT = 5,
    LTE = 6,
    GTE = 7,
  };
};

struct BooleanOperator {
  enum Value : int {
    And = 0,
    Or = 1,
  };
};

struct SortDirection {
  enum Value : int {
    Ascending = 0,
    Descending = 1,
  };
};

struct DatabaseOperationResult {
  enum Value {
    Success = 0,
    DoesNotExist = 1,
    DuplicateEntry = 2,
    NoPrimaryKey = 3,
    BadField = 4,
    InvalidOperation = 5,  // the store does not support the operation
    Unknown = 6,
  };
};

}  // namespace Velora::database
