/*
 * Narrows the messaging interface's notifications to message creations, deletions, modifications
 * and moves. Each one is copied into a step posted to the dispatcher under the sink's owner id. On
 * the UI thread the step fires the matching event, with the entry ids turned into MessageIDs.
 */
#include "services/messaging/mail_advise_sink.h"

#include "foundation/dispatch/dispatcher.h"
#include "foundation/lua/lua_values.h"

namespace Velora::database {
namespace {

bool IsTold(const NOTIFICATION& notification) {
  // Folder notifications, copies and any other event type fall through to false.
  if (notification.ulObjType != MAPI_MESSAGE) return false;
  switch (notification.ulEventType) {
    case fnevObjectCreated:
    case fnevObjectDeleted:
    case fnevObjectModified:
    case fnevObjectMoved: return true;
    default: return false;
  }
}

}  // namespace

void PushToLua(LuaCallContext& context, const PropertyTags& changed) {
  // Sizes the array part for every tag; each tag goes to the next 1-based index, and lua_rawseti
  // pops it into the table just below it.
  lua_createtable(context.state, static_cast<int>(changed.tags.size()), 0);
  int position = 0;
  for (const ULONG tag : changed.tags) {
    zentrix::PushInteger(context.state, tag);
    lua_rawseti(context.state, -2, ++position);
  }
}

MailAdviseSink::MailAdviseSink() {
  // Without a dispatcher the owner id stays 0.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) m_ownerId = dispatcher->NewOwnerId();
}

ULONG MailAdviseSink::OnNotify(ULONG count, const NOTIFICATION* notifications) {
  if (notifications == nullptr) return S_OK;
  for (ULONG i = 0; i < count; ++i) {
    if (!IsTold(notifications[i])) continue;
    // The step keeps the sink alive until it has run or been dropped.
    Dispatcher::Post(m_ownerId, [sink = boost::intrusive_ptr<MailAdviseSink>(this), notification = notifications[i]] {
      sink->Fire(notification);
    });
  }
  return S_OK;
}

void MailAdviseSink::Fire(const NOTIFICATION& notification) {
  switch (notification.ulEventType) {
    case fnevObjectCreated: ObjectCreated(MessageIDOf(notification.entryId), MessageIDOf(notification.parentId)); break;
    case fnevObjectDeleted: ObjectDeleted(MessageIDOf(notification.entryId)); break;
    case fnevObjectModified:
      ObjectModified(MessageIDOf(notification.entryId), PropertyTags{notification.changedTags});
      break;
    case fnevObjectMoved:
      ObjectMoved(MessageIDOf(notification.entryId),
                  MessageIDOf(notification.parentId),
                  MessageIDOf(notification.oldId),
                  MessageIDOf(notification.oldParentId));
      break;
    default: break;
  }
}

}  // namespace Velora::database
