// velora.xml as the shell reads it at launch: the bytes as the file, and the
// bytes taken as UTF-8 text written out as the phone's UTF-16 file, so that
// text from either side reaches the readers of every kind of element.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "application/pages/config_deserializer.h"
#include "application/pages/config_element.h"
#include "foundation/url/url.h"
#include "foundation/xml/xml_document.h"
#include "tests/support/foundation/utf16_file.h"

namespace {

// The application's part of the file, keeping every child it is given so
// that the whole tree is built before it is destroyed.
class ConfigRoot : public Velora::ConfigElement {
 public:
  void AddChild(int, Velora::string, std::unique_ptr<Velora::ConfigElement> child) override {
    children_.push_back(std::move(child));
  }
  void Deserialize(Velora::ConfigDeserializer& deserializer) override {
    zentrix::URL movie;
    deserializer.ReadApplication(movie);
    deserializer.VisitChildren(*this);
  }

 private:
  std::vector<std::unique_ptr<Velora::ConfigElement>> children_;
};

void Read(std::string_view fileBytes) {
  const zentrix::XmlNode root =
      zentrix::XmlDocument::Parse({reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size()});
  if (!root.IsValid()) return;
  ConfigRoot application;
  Velora::ConfigDeserializer deserializer(root);
  try {
    application.Deserialize(deserializer);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Read(bytes);
  Read(velora::testing::Utf16File(bytes));
  return 0;
}
