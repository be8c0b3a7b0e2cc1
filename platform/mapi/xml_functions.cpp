/*
 * Resolves the libxml2 entry points that an e-mail configuration reader needs from a library
 * opened at run time, and keeps one loaded set for the process.
 */
#include "platform/mapi/xml_functions.h"

#include "platform/ce/run_time_library.h"

namespace mapi {

std::unique_ptr<const XmlFunctions> LoadXmlFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"E-mail configuration", library);
  auto f = std::make_unique<XmlFunctions>();
  opened.Find("xmlInitParser", f->initParser);
  opened.Find("xmlNewParserCtxt", f->newParserCtxt);
  opened.Find("xmlFreeParserCtxt", f->freeParserCtxt);
  opened.Find("xmlCtxtReadMemory", f->ctxtReadMemory);
  opened.Find("xmlFreeDoc", f->freeDoc);
  opened.Find("xmlDocGetRootElement", f->docGetRootElement);
  opened.Find("xmlGetNoNsProp", f->getNoNsProp);
  opened.Find("xmlIsBlankNode", f->isBlankNode);
  opened.Find("xmlStrcmp", f->strcmp);
  opened.Find("xmlFree", f->free);
  // Every Find runs before Keep judges the whole set, so one missing symbol drops the table and
  // the unique_ptr frees it.
  if (!opened.Keep()) return nullptr;
  return f;
}

const XmlFunctions* ProcessXml() { return ce::LoadOnce<XmlFunctions, &LoadXmlFunctions, kXmlLibrary>(); }

}  // namespace mapi
