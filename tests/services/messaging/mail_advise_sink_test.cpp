/*
 * Checks that the mail advise sink turns MAPI message notifications into its created, deleted,
 * modified and moved signals. OnNotify only queues the work. The signals fire when the fixture
 * pumps the UI dispatcher, in the order the notifications came, and copies, other events and
 * non-message objects raise nothing.
 */
#include "services/messaging/mail_advise_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

using Velora::database::MailAdviseSink;
using Velora::database::MessageID;
using Velora::database::PropertyTags;

std::string Text(const MessageID& id) { return std::string(id.GetData(), id.GetData() + id.GetSize()); }

// Takes the text's bytes without its terminating zero, so Text gives back the same string.
EntryId Id(const char* text) { return EntryId(text, text + std::char_traits<char>::length(text)); }

class Listener {
 public:
  // All four signals are connected, so a notification that raised the wrong one would show up in
  // heard.
  explicit Listener(MailAdviseSink& sink) {
    sink.ObjectCreated.Connect(this, &Listener::Created);
    sink.ObjectDeleted.Connect(this, &Listener::Deleted);
    sink.ObjectModified.Connect(this, &Listener::Modified);
    sink.ObjectMoved.Connect(this, &Listener::Moved);
  }
  std::vector<std::string> heard;

 private:
  void Created(MessageID entry, MessageID parent) { heard.push_back("created " + Text(entry) + " in " + Text(parent)); }
  void Deleted(MessageID entry) { heard.push_back("deleted " + Text(entry)); }
  void Modified(MessageID entry, PropertyTags changed) {
    heard.push_back("modified " + Text(entry) + " tags " + std::to_string(changed.tags.size()));
  }
  // The signal gives the new entry and parent before the old ones; the line puts the old place
  // first.
  void Moved(MessageID entry, MessageID parent, MessageID oldEntry, MessageID oldParent) {
    heard.push_back("moved " + Text(oldEntry) + " in " + Text(oldParent) + " to " + Text(entry) + " in " +
                    Text(parent));
  }
};

// Every notification names m2 in inbox. A move adds where it came from, m1 in drafts, and a
// modification adds two changed tags, hence "tags 2".
NOTIFICATION Notification(ULONG event, ULONG objectType = MAPI_MESSAGE) {
  NOTIFICATION notification;
  notification.ulEventType = event;
  notification.ulObjType = objectType;
  notification.entryId = Id("m2");
  notification.parentId = Id("inbox");
  if (event == fnevObjectMoved) {
    notification.oldId = Id("m1");
    notification.oldParentId = Id("drafts");
  }
  if (event == fnevObjectModified) notification.changedTags = {PR_SUBJECT, PR_MESSAGE_SIZE};
  return notification;
}

struct SinkCase {
  const char* name;
  std::vector<NOTIFICATION> notifications;
  std::vector<std::string> heard;
};

class AdviseSinkTest : public velora::testing::UiDispatcherTest, public ::testing::WithParamInterface<SinkCase> {};

TEST_P(AdviseSinkTest, EachMessageNotificationIsHeardOnTheUiThreadInOrder) {
  boost::intrusive_ptr<MailAdviseSink> sink(new MailAdviseSink);
  Listener listener(*sink);
  const auto& notifications = GetParam().notifications;
  EXPECT_EQ(sink->OnNotify(static_cast<ULONG>(notifications.size()), notifications.data()), ULONG{S_OK});
  EXPECT_TRUE(listener.heard.empty()) << "nothing fires on the notifying thread";
  // Only pumping runs the queued calls on this thread, so the listener hears them here.
  PumpWaiting();
  EXPECT_EQ(listener.heard, GetParam().heard);
}

// A skipped copy between two handled notifications does not stop the one after it. The values 2
// and 3 are simply not among the handled events or object types.
INSTANTIATE_TEST_SUITE_P(
    Notifications, AdviseSinkTest,
    ::testing::Values(
        SinkCase{"Created", {Notification(fnevObjectCreated)}, {"created m2 in inbox"}},
        SinkCase{"Deleted", {Notification(fnevObjectDeleted)}, {"deleted m2"}},
        SinkCase{"Modified", {Notification(fnevObjectModified)}, {"modified m2 tags 2"}},
        SinkCase{"Moved", {Notification(fnevObjectMoved)}, {"moved m1 in drafts to m2 in inbox"}},
        SinkCase{"TwoInOneCall",
                 {Notification(fnevObjectDeleted), Notification(fnevObjectCreated)},
                 {"deleted m2", "created m2 in inbox"}},
        SinkCase{"Copied", {Notification(fnevObjectCopied)}, {}}, SinkCase{"CriticalError", {Notification(2)}, {}},
        SinkCase{"AFolder", {Notification(fnevObjectCreated, 3)}, {}},
        SinkCase{"CopiedBetweenOthers",
                 {Notification(fnevObjectCreated), Notification(fnevObjectCopied), Notification(fnevObjectDeleted)},
                 {"created m2 in inbox", "deleted m2"}}),
    [](const auto& info) { return std::string(info.param.name); });

using AdviseSinkArrayTest = velora::testing::UiDispatcherTest;

TEST_F(AdviseSinkArrayTest, NoArrayTellsNothing) {
  boost::intrusive_ptr<MailAdviseSink> sink(new MailAdviseSink);
  Listener listener(*sink);
  // The count claims three notifications but the array is null, and nothing is queued.
  sink->OnNotify(3, nullptr);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

}  // namespace
