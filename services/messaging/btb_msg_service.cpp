/*
 * Gives scripts the service's single result, reading the client's messages again each time it is
 * asked for.
 */
#include "services/messaging/btb_msg_service.h"

namespace Velora::database {

TBtbMsgService::TBtbMsgService() : m_result(new TBtbMsgQueryResult) {}

TBtbMsgService::~TBtbMsgService() = default;

TBtbMsgQueryResult* TBtbMsgService::GetMessages() {
  m_result->Reload(0, -1);
  return m_result.get();
}

}  // namespace Velora::database
