/*
 * Builds the "messaging_svc" script module once, the first time a Lua state opens it, and opens it
 * into each state that asks. MessagingModule declares the groups in a fixed order. The
 * change-notification base and the vector class come first, then the conversation classes whose
 * element type the sequential generators record. Provisioning, mail, constants and the generator
 * bindings of messages and accounts follow, with MMS classes last. The wrappers below adapt
 * generator members to script calls, turning script strings into views and returning collections
 * as counted pointers.
 */
#include "services/messaging/swig/messaging_script_module.h"

#include "foundation/lists/lua_sequential_generator.h"
#include "foundation/lists/sequential_library_generator.h"
#include "platform/nuvex/vector3.h"
#include "services/common/out_param_class.h"
#include "services/messaging/mail_account.h"
#include "services/messaging/mail_message.h"
#include "services/messaging/message_threader.h"
#include "services/messaging/swig/mail_classes.h"
#include "services/messaging/swig/mms_classes.h"
#include "services/messaging/swig/provisioning_classes.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"
#include "swig/nuvex/vector3f_class.h"

namespace {

using Velora::database::IThreadedMessage;
using Velora::database::MessageThreader;
using velora::swig::Function;

using SequentialBase = nuvex::SequentialItemGeneratorBase<IThreadedMessage>;
using SequentialLibrary = nuvex::SequentialLibraryGenerator<IThreadedMessage>;
using SequentialScript = nuvex::LUASequentialGenerator<IThreadedMessage>;

void DeclareConversation(velora::swig::Module& m) {
  // Time and IScopedLog are declared as types only, with no methods bound on them here.
  m.Type<Velora::Services::Time>("Velora::Services::Time");
  m.Type<Velora::Log::IScopedLog>("Velora::Log::IScopedLog");
  // GetMessageID is Dependent, as MailMessage::GetID is in the mail classes.
  m.Class<IThreadedMessage>("IThreadedMessage", "Velora::database::IThreadedMessage")
      .Method<&IThreadedMessage::GetMessageType>("GetMessageType")
      .Method<&IThreadedMessage::GetReceivedTime>("GetReceivedTime")
      .Method<&IThreadedMessage::GetSender>("GetSender")
      .Method<&IThreadedMessage::GetReceiver>("GetReceiver")
      .Method<&IThreadedMessage::GetMessageBody>("GetMessageBody")
      .Method<&IThreadedMessage::GetMessageID, velora::swig::Dependent>("GetMessageID");
  // An entry read from a conversation holds a reference of its own: it may
  // leave the conversation while a script keeps it.
  Velora::bindings::DeclareCollection<IThreadedMessage, velora::swig::CountedDependent>(
      m, "IThreadedMessage", "Velora::database::IThreadedMessage");
  // Names the collection of IThreadedMessage declared just above as its base and is constructed
  // from two strings and a scoped log. GetMailDatabase returns a Dependent result.
  m.Class<MessageThreader>("MessageThreader", "Velora::database::MessageThreader")
      .Base<Velora::ICollection<IThreadedMessage>>()
      .Constructor<Velora::string, Velora::string, Velora::Log::ScopedLogPtr>()
      .Method<&MessageThreader::DeleteThread>("DeleteThread")
      .Method<&MessageThreader::Delete>("Delete")
      .Method<&MessageThreader::GetMailDatabase, velora::swig::Dependent>("GetMailDatabase");
}

// Serves as the getter of the Collection attribute, returning a counted pointer; SetCollection
// below is its setter and takes a raw pointer.
boost::intrusive_ptr<Velora::ICollection<IThreadedMessage>> GetCollection(SequentialBase& generator) {
  return generator.GetCollection();
}
void SetCollection(SequentialBase& generator, Velora::ICollection<IThreadedMessage>* collection) {
  generator.SetCollection(collection);
}
// Constructor wrapper that converts the library name to a view and returns a new heap object; the
// constructor binding passes it with velora::swig::Owned.
SequentialLibrary* NewLibrary(Velora::ICollection<IThreadedMessage>* collection, nuvex::Movie* movie,
                              const Velora::string& library, int32_t index) {
  return new SequentialLibrary(collection, movie, library.view(), index);
}
SequentialScript* NewScript(Velora::ICollection<IThreadedMessage>* collection) {
  return new SequentialScript(collection);
}
// Both header setters pass the library as a view; the overload registered below calls one or the
// other under the same script name.
void SetHeaderByIndex(SequentialLibrary& generator, nuvex::Movie* movie, const Velora::string& library, int32_t index) {
  generator.SetHeaderComponent(movie, library.view(), index);
}
void SetHeaderByName(SequentialLibrary& generator, nuvex::Movie* movie, const Velora::string& library,
                     const Velora::string& name) {
  generator.SetHeaderComponent(movie, library.view(), name.view());
}
// The row as the list-item out-parameter of ExtendInternalCreateNode takes it.
nuvex::IListItem* CreateComponent(SequentialScript& generator, nuvex::Movie* movie, const Velora::string& library,
                                  int32_t index) {
  return generator.CreateComponentFromLibrary(movie, library.view(), index);
}

void DeclareSequentialGenerators(velora::swig::Module& m) {
  // Taken before any generator class is declared. MessagingModule runs DeclareConversation first,
  // so IThreadedMessage is already declared in the module at this point.
  SequentialBase::s_elementSwigType = velora::swig::TypeOf<IThreadedMessage>();
  // The engine types the generators take and give, also when the core
  // module is not open in the state.
  m.Type<nuvex::Movie>("nuvex::Movie");
  m.Type<nuvex::IListItem>("nuvex::IListItem");
  m.Type<nuvex::Vector3>("nuvex::Vector3");
  // Out-parameter classes for list items, vectors, ints and bools under fixed script names; the
  // IListItem* one carries what CreateComponentFromLibrary returns.
  DeclareOutParam<nuvex::IListItem*>(m, "out_paramIListItemp_2", "out_param<nuvex::IListItem * >");
  DeclareOutParam<nuvex::Vector3>(m, "out_paramVector3_2", "out_param<nuvex::Vector3 >");
  DeclareOutParam<nuvex::Vector3F>(m, "out_paramVector3F_2", "out_param<nuvex::Vector3F >");
  DeclareOutParam<int>(m, "out_param_int", "out_param<int >");
  DeclareOutParamBool(m);
  // Lists take every sequential generator as this engine type; a script's
  // object converts to it only along a cast of its own class, so each class
  // that scripts make names it.
  m.Type<nuvex::ISequentialGenerator>("nuvex::ISequentialItemGenerator");
  // The shared base of both generator classes. It binds the collection both as two methods and as
  // one attribute over the same wrappers, plus the generator's events under script names, with
  // ScriptGroupFunction renamed GroupFunction.
  m.Class<SequentialBase>("SequentialItemGeneratorBaseIThreadedMessage",
                          "nuvex::SequentialItemGeneratorBase<Velora::database::IThreadedMessage >")
      .Ancestor<nuvex::ISequentialGenerator>()
      .Slot(&SequentialBase::s_pvSwigType)
      .Method<&SequentialBase::GetDataByRealizedIndex>("GetDataByRealizedIndex")
      .Method("GetCollectionSwig", Function<&GetCollection>)
      .Method("SetCollectionSwig", Function<&SetCollection>)
      .Attribute("Collection", Function<&GetCollection>, Function<&SetCollection>)
      .Event<&SequentialBase::ItemCreated>("ItemCreated")
      .Event<&SequentialBase::ItemDestroyed>("ItemDestroyed")
      .Event<&SequentialBase::HeaderCreated>("HeaderCreated")
      .Event<&SequentialBase::HeaderDestroyed>("HeaderDestroyed")
      .Event<&SequentialBase::ScriptGroupFunction>("GroupFunction")
      .Event<&SequentialBase::ExtendCanCreateHeaders>("ExtendCanCreateHeaders")
      .Event<&SequentialBase::ExtendInternalCreateHeader>("ExtendInternalCreateHeader")
      .Event<&SequentialBase::ExtendInternalCreateNode>("ExtendInternalCreateNode")
      .Event<&SequentialBase::ExtendInternalGetHeaderSize>("ExtendInternalGetHeaderSize")
      .Event<&SequentialBase::ExtendInternalGetItemSize>("ExtendInternalGetItemSize");
  // Built through NewLibrary from a collection, movie, library name and index.
  m.Class<SequentialLibrary>("SequentialLibraryGeneratorIThreadedMessage",
                             "nuvex::SequentialLibraryGenerator<Velora::database::IThreadedMessage >")
      .Base<SequentialBase>()
      .Ancestor<nuvex::ISequentialGenerator>()
      .Slot(&SequentialLibrary::s_pvSwigType)
      .Constructor(Function<&NewLibrary, velora::swig::Owned>)
      // A number as the fourth argument is a character index, anything else
      // a component name.
      .Method("SetHeaderComponent",
              velora::swig::Overload<"SequentialLibraryGeneratorIThreadedMessage_SetHeaderComponent",
                                     velora::swig::Case<4, Function<&SetHeaderByIndex>, 4, velora::swig::IsNumber>,
                                     velora::swig::Case<4, Function<&SetHeaderByName>>>);
  // Built from a collection alone. CreateComponentFromLibrary goes through the wrapper, so the
  // library name arrives as a view.
  m.Class<SequentialScript>("LUASequentialGeneratorIThreadedMessage",
                            "nuvex::LUASequentialGenerator<Velora::database::IThreadedMessage >")
      .Base<SequentialBase>()
      .Ancestor<nuvex::ISequentialGenerator>()
      .Slot(&SequentialScript::s_pvSwigType)
      .Constructor(Function<&NewScript, velora::swig::Owned>)
      .Method("CreateComponentFromLibrary", Function<&CreateComponent>);
}

// The message kinds of the mail store, and the numbers two other families
// of the module's classes use: the outside MMS client's message types and
// the mail providers accounts are created for. The two type families differ
// (an MMS is 2 here and 135 to the MMS client).
void DeclareConstants(velora::swig::Module& m) {
  using Velora::database::MessageType;
  // The enumeration carries the C++ values themselves, so script numbers follow MessageType.
  m.Enumeration<MessageType>("MessageType",
                             "Velora::database::MessageType",
                             {{"Email", MessageType::Email},
                              {"SMS", MessageType::SMS},
                              {"MMS", MessageType::MMS},
                              {"Other", MessageType::Other}});
  // Plain integers, not tied to any enumeration in this file, so nothing here keeps them in step
  // with the MMS client's numbers.
  m.Integer("BtbMsgType_VMail", 95)
      .Integer("BtbMsgType_SMS", 130)
      .Integer("BtbMsgType_URL_SMS", 133)
      .Integer("BtbMsgType_MMS", 135)
      .Integer("BtbMsgType_VTMail", 137);
  // Also plain integers, written out here rather than taken from a C++ enumeration.
  m.Integer("MailProvider_Gmail", 0)
      .Integer("MailProvider_GoogleMail", 1)
      .Integer("MailProvider_Pellam", 2)
      .Integer("MailProvider_Pellam_es", 3);
}

// The change notifications every collection class names as its base: in a
// state that opened this module before another module with collections,
// that module's collections are ICollectionNotify objects too.
void DeclareCollectionNotify(velora::swig::Module& m) {
  using Velora::ICollectionNotify;
  // Bound by its short name for both the script name and the C++ name, unlike the namespaced
  // classes elsewhere in the module.
  m.Class<ICollectionNotify>("ICollectionNotify", "ICollectionNotify")
      .Method<&ICollectionNotify::GetCount>("GetCount")
      .Event<&ICollectionNotify::ItemsAdded>("ItemsAdded")
      .Event<&ICollectionNotify::ItemsRemoved>("ItemsRemoved")
      .Event<&ICollectionNotify::ItemsReplaced>("ItemsReplaced")
      .Event<&ICollectionNotify::ItemsMoved>("ItemsMoved")
      .Event<&ICollectionNotify::CollectionReset>("CollectionReset");
}

velora::swig::Module& MessagingModule() {
  // A function-local static, so the module is built once on the first call, and C++ runs that
  // initialisation only once even with concurrent callers. Later calls return the same module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("messaging_svc");
    // Declared first, so the collection classes declared later can name ICollectionNotify as their
    // base.
    DeclareCollectionNotify(m);
    Velora::bindings::DeclareVector3F(m);
    DeclareConversation(m);
    DeclareSequentialGenerators(m);
    Velora::database::bindings::DeclareProvisioningClasses(m);
    Velora::database::bindings::DeclareMailClasses(m);
    DeclareConstants(m);
    // The generator bindings follow DeclareMailClasses, after the MailMessage and MailAccount
    // classes they bind.
    Velora::bindings::GeneratorBinding<Velora::database::MailMessage>::Declare(
        m, "MailMessage", "Velora::database::MailMessage");
    Velora::bindings::GeneratorBinding<Velora::database::MailAccount>::Declare(
        m, "MailAccount", "Velora::database::MailAccount");
    DeclareMmsClasses(m);
    return m;
  }();
  return module;
}

}  // namespace

// Lua's entry point for loading messaging_svc. The built module is opened into L, and Open's
// result is returned as the result count Lua expects.
int luaopen_messaging_svc(lua_State* L) { return MessagingModule().Open(L); }
