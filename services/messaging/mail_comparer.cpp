/*
 * Turns a comparison result into whether an operator holds, and that into a match result.
 */
#include "services/messaging/mail_comparer.h"

namespace Velora::database {

bool OperatorHolds(Operator::Value op, int comparison) {
  switch (op) {
    case Operator::Equals: return comparison == 0;
    case Operator::DoesNotEqual: return comparison != 0;
    case Operator::LT: return comparison < 0;
    case Operator::GT: return comparison > 0;
    case Operator::LTE: return comparison <= 0;
    case Operator::GTE: return comparison >= 0;
    // Like, UnLike and any unknown operator land here.
    default: return false;
  }
}

MatchResult MatchIf(bool holds) { return holds ? MatchResult::Match : MatchResult::NoMatch; }

}  // namespace Velora::database
