// The functions of libxml2 that reading an e-mail configuration document
// calls, looked up in the library when the first document is read: the
// shell starts without it.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace mapi {

inline constexpr char kXmlLibrary[] = "libxml2.so.2";

struct XmlFunctions {
  decltype(&xmlInitParser) initParser;
  decltype(&xmlNewParserCtxt) newParserCtxt;
  decltype(&xmlFreeParserCtxt) freeParserCtxt;
  decltype(&xmlCtxtReadMemory) ctxtReadMemory;
  decltype(&xmlFreeDoc) freeDoc;
  decltype(&xmlDocGetRootElement) docGetRootElement;
  decltype(&xmlGetNoNsProp) getNoNsProp;
  decltype(&xmlIsBlankNode) isBlankNode;
  decltype(&xmlStrcmp) strcmp;
  // libxml2's deallocator is a variable of the library holding a function.
  decltype(&xmlFree) free;
};

// Opens the library of that name and finds everything above. When it cannot
// be opened or lacks one, one debug line names it and the loader's reason,
// nothing stays loaded and the answer is null.
std::unique_ptr<const XmlFunctions> LoadXmlFunctions(const std::string& library);

// The process's, loaded by the first document; null (with the debug line)
// while it cannot be loaded, and tried again by the next.
const XmlFunctions* ProcessXml();

}  // namespace mapi
