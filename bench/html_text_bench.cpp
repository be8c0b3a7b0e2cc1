// The HTML-to-text converter against libxml2's HTML parser (htmlReadMemory
// and a walk that collects the text nodes) on the same generated 1 MB page.
// Ours must be no slower.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/ce/files/device_root.h"
#include "services/messaging/html_to_text_converter.h"

namespace {

// About 1 MB of the markup mail carries: a head with a style sheet, tables
// of cells, paragraphs with inline markup, links with quoted attributes,
// entities and comments.
std::string Page() {
  std::string page =
      "<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<title>Newsletter</title><style>p { margin: 0 } td { padding: 2px }</style></head><body>\n";
  for (int block = 0; page.size() < 1024 * 1024; ++block) {
    page += "<div class=\"block\"><p>Dear customer, this is paragraph " + std::to_string(block) +
            " of the <b>weekly</b> news &amp; offers &nbsp;with <i>caf\xC3\xA9</i> prices in &euro;.</p>\n"
            "<table width=\"100%\"><tr><td>Item</td><td>Price</td></tr><tr><td>Widget &lt;large&gt;</td>"
            "<td>12.50</td></tr></table>\n<!-- tracking -->"
            "<p>Read <a href=\"https://example.org/a?b=1&amp;c=2\" title='more > less'>more</a>.<br>\n"
            "Line two   with   spaces.</p></div>\n";
  }
  return page + "</body></html>\n";
}

const std::string& ThePage() {
  static const std::string page = Page();
  return page;
}

void VeloraConverter(benchmark::State& state) {
  const std::string& page = ThePage();
  for (auto _ : state) {
    Velora::string text;
    Velora::database::HtmlToTextConverter(&text).Convert(page.data(), static_cast<uint32_t>(page.size()));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

std::string TextNodes(xmlNode* root) {
  std::string text;
  std::vector<xmlNode*> pending{root};
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    for (; node != nullptr; node = node->next) {
      if (node->type == XML_TEXT_NODE && node->content != nullptr) {
        text += reinterpret_cast<const char*>(node->content);
      }
      if (node->children != nullptr) {
        pending.push_back(node->next);
        node = node->children;
        pending.push_back(node);
        break;
      }
    }
  }
  return text;
}

void LibXml2Parser(benchmark::State& state) {
  const std::string& page = ThePage();
  for (auto _ : state) {
    htmlDocPtr document = htmlReadMemory(page.data(),
                                         static_cast<int>(page.size()),
                                         nullptr,
                                         "UTF-8",
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    std::string text = TextNodes(xmlDocGetRootElement(document));
    benchmark::DoNotOptimize(text);
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

BENCHMARK(VeloraConverter)->Unit(benchmark::kMillisecond);
BENCHMARK(LibXml2Parser)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The converter reads the interface language from the device's registry:
  // a device of the run's own, removed afterwards.
  std::string root = (std::filesystem::temp_directory_path() / "velora-html-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr || !ce::CreateDeviceRoot(root)) return 1;
  ce::SetDeviceRoot(root);
  ThePage();
  const int result =
      velora::bench::RunWithRatios(argc, argv, {{"HTML to text, 1 MB", "VeloraConverter", "LibXml2Parser", 1.0}});
  xmlCleanupParser();
  std::filesystem::remove_all(root);
  return result;
}
