/*
 * Binds the database query interfaces for scripts: conditions that can be set and joined, sort
 * orders, and the binary-serializable base type, plus the operator, boolean, sort, result and
 * download-status enumerations. Small free functions adapt the native calls. SetCondition is
 * templated on the value type and instantiated four times, and Overload picks one by testing the
 * fourth Lua argument. Join passes the other condition's address to the native call, and SortBy
 * forwards to SORTBY.
 */
#include "application/swig/query_bindings.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "services/common/database/binary_serializable.h"
#include "services/common/database/query_enums.h"
#include "services/common/database/sort_by.h"
#include "services/common/database/where_condition.h"
#include "services/common/http/file_download_status.h"

namespace Velora::bindings {
namespace {

using database::BooleanOperator;
using database::DatabaseOperationResult;
using database::IBinarySerializable;
using database::ISortBy;
using database::IWhereCondition;
using database::Operator;
using database::SortDirection;
using velora::swig::Case;
using velora::swig::Function;
using velora::swig::Overload;

// One instantiation per value type; the condition receives the field name, operator and value
// exactly as converted.
template <class Value>
void SetCondition(IWhereCondition& condition, Velora::string field, Operator::Value op, Value value) {
  condition.SetCondition(field, op, value);
}
// The other condition is taken by reference here and passed to the native Join as a pointer.
void Join(IWhereCondition& condition, BooleanOperator::Value op, IWhereCondition& other) { condition.Join(op, &other); }
// Keeps the native method's all-capitals name as the script name too.
void SortBy(ISortBy& sort, Velora::string field, SortDirection::Value direction) { sort.SORTBY(field, direction); }

}  // namespace

// The count 4 covers receiver, field, operator and value. The cases are tried in the listed order:
// a date object, then a boolean, then a number. The last case has no test, so a value that matches
// none of the earlier tests reaches the text form.
void DeclareQueryClasses(velora::swig::Module& module) {
  // The fourth argument picks the form: a date object, a boolean, a number,
  // else text.
  module.Class<IWhereCondition>("IWhereCondition", "Velora::database::IWhereCondition")
      .Method("SetCondition",
              Overload<"IWhereCondition_SetCondition",
                       Case<4,
                            Function<&SetCondition<boost::gregorian::date>>,
                            4,
                            velora::swig::IsObject<boost::gregorian::date>>,
                       Case<4, Function<&SetCondition<bool>>, 4, velora::swig::IsBoolean>,
                       Case<4, Function<&SetCondition<int32_t>>, 4, velora::swig::IsNumber>,
                       Case<4, Function<&SetCondition<const Velora::string&>>>>)
      .Method("Join", Function<&Join>);
  // The only method is SORTBY, taking a field name and a direction.
  module.Class<ISortBy>("ISortBy", "Velora::database::ISortBy").Method("SORTBY", Function<&SortBy>);
  // Declared without methods; it serves as the argument type of the URL parameter serialization in
  // the navigation bindings.
  module.Class<IBinarySerializable>("IBinarySerializable", "Velora::database::IBinarySerializable");
  // The eight comparison operators a condition can take.
  module.Enumeration<Operator::Value>("Operator",
                                      "Velora::database::Operator::Value",
                                      {{"Equals", Operator::Equals},
                                       {"DoesNotEqual", Operator::DoesNotEqual},
                                       {"Like", Operator::Like},
                                       {"UnLike", Operator::UnLike},
                                       {"LT", Operator::LT},
                                       {"GT", Operator::GT},
                                       {"LTE", Operator::LTE},
                                       {"GTE", Operator::GTE}});
  module.Enumeration<BooleanOperator::Value>("BooleanOperator",
                                             "Velora::database::BooleanOperator::Value",
                                             {{"And", BooleanOperator::And}, {"Or", BooleanOperator::Or}});
  module.Enumeration<SortDirection::Value>(
      "SortDirection",
      "Velora::database::SortDirection::Value",
      {{"Ascending", SortDirection::Ascending}, {"Descending", SortDirection::Descending}});
  // The result codes of database operations, from Success to Unknown.
  module.Enumeration<DatabaseOperationResult::Value>("DatabaseOperationResult",
                                                     "Velora::database::DatabaseOperationResult::Value",
                                                     {{"Success", DatabaseOperationResult::Success},
                                                      {"DoesNotExist", DatabaseOperationResult::DoesNotExist},
                                                      {"DuplicateEntry", DatabaseOperationResult::DuplicateEntry},
                                                      {"NoPrimaryKey", DatabaseOperationResult::NoPrimaryKey},
                                                      {"BadField", DatabaseOperationResult::BadField},
                                                      {"InvalidOperation", DatabaseOperationResult::InvalidOperation},
                                                      {"Unknown", DatabaseOperationResult::Unknown}});
  // The status type carried by HttpFileDownloader's OnCompletion event.
  module.Enumeration<Services::HTTP::FileDownloadStatus>(
      "FileDownloadStatus",
      "Velora::Services::HTTP::FileDownloadStatus",
      {{"Success", Services::HTTP::FileDownloadStatus_Success},
       {"Failed", Services::HTTP::FileDownloadStatus_Failed},
       {"NotModified", Services::HTTP::FileDownloadStatus_NotModified}});
}

}  // namespace Velora::bindings
