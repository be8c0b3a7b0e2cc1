/*
 * Maps each configuration kind number to its element name and to a fresh object of its class. The
 * name table and the switch must both follow ConfigKind order, since VisitChildren walks the kinds
 * by number and uses both.
 */
#include "application/pages/config_factory.h"

#include "application/pages/component_reference.h"
#include "application/pages/dialog.h"
#include "application/pages/dialog_group.h"
#include "application/pages/dialog_item.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/navigation.h"
#include "application/pages/page.h"
#include "application/pages/page_group.h"
#include "application/pages/preload_image.h"

namespace Velora {
namespace {

// Indexed by kind, so entry n names ConfigKind n; an entry out of place would make the wrong class
// read that element.
constexpr const char16_t* kElementNames[ConfigKind_Count] = {
    u"ComponentReference",
    u"Page",
    u"PageGroup",
    u"Navigation",
    u"Application",
    u"DialogManager",
    u"Dialog",
    u"DialogGroup",
    u"DialogItem",
    u"SimpleDialog",
    u"PreloadImage",
};

}  // namespace

const char16_t* ConfigElementName(int kind) { return kElementNames[kind]; }

std::unique_ptr<ConfigElement> MakeConfigElement(int kind) {
  switch (kind) {
    case ConfigKind_ComponentReference: return std::make_unique<ComponentReference>();
    case ConfigKind_Page: return std::make_unique<Page>();
    case ConfigKind_PageGroup: return std::make_unique<PageGroup>();
    case ConfigKind_Navigation: return std::make_unique<Navigation>();
    case ConfigKind_DialogManager: return std::make_unique<DialogManager>();
    case ConfigKind_Dialog: return std::make_unique<Dialog>();
    case ConfigKind_DialogGroup: return std::make_unique<DialogGroup>();
    case ConfigKind_DialogItem: return std::make_unique<DialogItem>();
    case ConfigKind_SimpleDialog: return std::make_unique<SimpleDialog>();
    case ConfigKind_PreloadImage: return std::make_unique<PreloadImage>();
    // Application and any number outside the kinds get null, which VisitChildren takes as a child
    // to skip.
    default: return nullptr;
  }
}

}  // namespace Velora
