/*
 * Turns configuration text written by tests into what the program reads. ParseConfig sends the
 * text through Utf16File and the XML parser, and WriteConfigFile stores bytes unchanged as
 * velora.xml in Program Files\Velora under the device root. ReadChildren wraps elements in a
 * Velora root and lets a ConfigDeserializer hand each child to a RecordingParent, which keeps them
 * in arrival order.
 */
#include "tests/support/application/config_files.h"

#include <fstream>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/xml/xml_document.h"
#include "tests/support/foundation/utf8.h"

namespace velora::testing {

zentrix::XmlNode ParseConfig(std::string_view utf8) {
  const std::string bytes = Utf16File(utf8);
  return zentrix::XmlDocument::Parse({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

void WriteConfigFile(const std::filesystem::path& deviceRoot, const std::string& bytes) {
  const std::filesystem::path folder = deviceRoot / "fs" / "Program Files" / "Velora";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "velora.xml", std::ios::binary) << bytes;
}

std::string Utf8(zentrix::URL url) { return Utf8(url.ToString()); }

void RecordingParent::AddChild(int kind, Velora::string name, std::unique_ptr<Velora::ConfigElement> child) {
  received.push_back({kind, Utf8(name), std::move(child)});
}

void RecordingParent::Deserialize(Velora::ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

std::unique_ptr<RecordingParent> ReadChildren(const std::string& elements) {
  // EXPECT rather than ASSERT: a root that does not parse is reported along with the elements, but
  // deserializing still goes on and the recorder is still returned.
  const zentrix::XmlNode root = ParseConfig("<Velora>" + elements + "</Velora>");
  EXPECT_TRUE(root.IsValid()) << elements;
  auto parent = std::make_unique<RecordingParent>();
  Velora::ConfigDeserializer deserializer(root);
  parent->Deserialize(deserializer);
  return parent;
}

}  // namespace velora::testing
