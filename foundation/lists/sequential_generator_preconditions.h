// The broken preconditions that the sequential generator reports through the
// engine's assertion report. The engine's header ListSequentialGenerator
// reports each under its own line and with its condition as written there,
// so the report names that header and line, not this program's source.
#pragma once

#include <string_view>

namespace nuvex::sequential_generator {

struct Precondition {
  std::u16string_view text;
  int line;
};

inline constexpr std::u16string_view kHeader = u"ListSequentialGenerator";

// Destruction: no entry, pooled item or pooled header is left.
inline constexpr Precondition kNoEntryLeft{u"m_RealizedItems.empty()", 72};
inline constexpr Precondition kNoPooledItemLeft{u"m_RecycledItems.empty()", 73};
inline constexpr Precondition kNoPooledHeaderLeft{u"m_RecycledHeaders.empty()", 74};
// Initialize and Uninitialize.
inline constexpr Precondition kNotYetInitialized{u"!m_Initialized", 84};
inline constexpr Precondition kHostGiven{u"pHost != NULL", 91};
inline constexpr Precondition kPlatformGiven{u"pPlatform != NULL", 92};
inline constexpr Precondition kLibraryGiven{u"pLibrary != NULL", 93};
inline constexpr Precondition kInitialized{u"m_Initialized", 106};
// Realizing.
inline constexpr Precondition kFirstInRange{u"Index >= 0 && Index < GetCount()", 165};
inline constexpr Precondition kEntriesBeforePrevious{u"m_RealizedItems.size() != 0", 224};
inline constexpr Precondition kEntriesBeforeNext{u"m_RealizedItems.size() != 0", 287};
inline constexpr Precondition kTailInRange{u"CurrentTail.Index < GetCount()", 299};
// Delay hints and grouping.
inline constexpr Precondition kDelayHintOpen{u"m_HintDelayVirtualization > 0", 693};
inline constexpr Precondition kGroupFunctionSet{u"ScriptGroupFunction.IsSet()", 756};
// Giving up marked entries at once.
inline constexpr Precondition kEntryLeftAfterVirtualizing{u"m_RealizedItems.size() > 0", 876};
inline constexpr Precondition kHeadFirstAfterVirtualizing{u"m_HeadIndex == 0", 877};
inline constexpr Precondition kTailLastAfterVirtualizing{u"m_TailIndex == m_RealizedItems.size() - 1", 878};
// Following removed elements.
inline constexpr Precondition kHeadFirstBeforeRemoving{u"m_HeadIndex == 0", 1329};
inline constexpr Precondition kTailLastBeforeRemoving{u"m_TailIndex == m_RealizedItems.size() - 1", 1330};
inline constexpr Precondition kMovedEntryInRange{u"It->Index < GetCount()", 1364};

}  // namespace nuvex::sequential_generator
