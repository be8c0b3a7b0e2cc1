// The MMS inbox of the outside MMS client for scripts: one result, made and
// destroyed with the service. The client's database is opened by each
// operation that reads or changes it, so the service keeps none open.
// UI thread only.
#pragma once

#include <boost/intrusive_ptr.hpp>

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
  boost::intrusive_ptr<TBtbMsgQueryResult> m_result;
};

}  // namespace Velora::database
