// The C interface of the outside MMS client's transport library, as
// docs/companions.md describes it: a library of the device loaded by its own
// name from the "\Windows\" folder (ce::CompanionLibraryUse), of which the
// shell calls one export.
#pragma once

#include <cstdint>

namespace mms {

inline constexpr char16_t kTransportLibrary[] = u"MMSTransport.Dll";
inline constexpr char kForwardExport[] = "ForwardMsgWithUI";

}  // namespace mms

extern "C" {

// Opens the client's form that forwards the message: the bytes of its entry
// identifier as the messaging interface handed them out, and their count.
// The answer, 0 when the form opened, is the client's.
using MmsForwardMsgWithUI = int32_t (*)(const uint8_t* entryId, uint32_t count);

}  // extern "C"
