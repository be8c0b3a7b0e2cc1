// velora.xml as the tests write it, and a parent that keeps whatever the
// configuration hands it, in the order it arrives.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "application/pages/config_deserializer.h"
#include "application/pages/config_element.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "foundation/xml/xml_node.h"
#include "tests/support/foundation/utf16_file.h"
#include "tests/support/foundation/utf8.h"

namespace velora::testing {

// The root element of the text, parsed as a file holding it would be.
zentrix::XmlNode ParseConfig(std::string_view utf8);
// Writes the file's bytes as the program's velora.xml under the device root.
void WriteConfigFile(const std::filesystem::path& deviceRoot, const std::string& bytes);

std::string Utf8(zentrix::URL url);

struct ReceivedChild {
  int kind;
  std::string name;
  std::unique_ptr<Velora::ConfigElement> child;
};

class RecordingParent : public Velora::ConfigElement {
 public:
  void AddChild(int kind, Velora::string name, std::unique_ptr<Velora::ConfigElement> child) override;
  void Deserialize(Velora::ConfigDeserializer& deserializer) override;

  std::vector<ReceivedChild> received;
};

// The children of a root element holding `elements`, read into a recorder.
// Throws what the reading throws.
std::unique_ptr<RecordingParent> ReadChildren(const std::string& elements);

// The one child `element` makes, as the class it should be; fails the test
// and answers null otherwise.
template <class T>
T* Only(RecordingParent& parent) {
  if (parent.received.size() != 1) {
    ADD_FAILURE() << parent.received.size() << " children";
    return nullptr;
  }
  T* typed = dynamic_cast<T*>(parent.received[0].child.get());
  if (typed == nullptr) ADD_FAILURE() << "a child of another class";
  return typed;
}

}  // namespace velora::testing
