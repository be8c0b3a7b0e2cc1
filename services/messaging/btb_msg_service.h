// The MMS inbox of the outside MMS client for scripts: one client database
// object and one result, made and destroyed with the service. UI thread only.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "platform/mms/client_database.h"
#include "services/messaging/btb_msg_query_result.h"

namespace Velora::database {

class TBtbMsgService {
 public:
  TBtbMsgService();
  ~TBtbMsgService();
  TBtbMsgService(const TBtbMsgService&) = delete;
  TBtbMsgService& operator=(const TBtbMsgService&) = delete;

  // The result read again from the start; it lives as long as the service.
  TBtbMsgQueryResult* GetMessages();

 private:
  mms::ClientDatabase m_client;
  boost::intrusive_ptr<TBtbMsgQueryResult> m_result;
};

}  // namespace Velora::database
