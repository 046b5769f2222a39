#include "ThreeMfRelationships.h"

#include "ZipArchive.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace LatticeThreeMf {

namespace {

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The value of attribute name in the element text, or "".
std::string Attribute(const std::string& element, const std::string& name) {
  for (const char quote : {'"', '\''}) {
    const std::string key = name + "=" + quote;
    std::size_t at = element.find(key);
    // The attribute name must start there, not end another's name.
    while (at != std::string::npos && at > 0 &&
           !std::isspace(static_cast<unsigned char>(element[at - 1]))) {
      at = element.find(key, at + 1);
    }
    if (at != std::string::npos) {
      const std::size_t start = at + key.size();
      const std::size_t stop = element.find(quote, start);
      return stop == std::string::npos ? std::string() : element.substr(start, stop - start);
    }
  }
  return {};
}

} // namespace

RepairedPackage WithoutMissingTargets(std::vector<std::uint8_t> package) {
  RepairedPackage repaired;
  const std::vector<ZipEntry> entries = ZipEntriesOf(package);
  std::set<std::string> parts;
  const ZipEntry* relationships = nullptr;
  for (const ZipEntry& entry : entries) {
    parts.insert(Lowered(entry.Name));
    if (Lowered(entry.Name) == "_rels/.rels") {
      relationships = &entry;
    }
  }
  // Relationships parts are small; a larger one is left to the reader.
  const std::string text =
      relationships ? ZipContents(package, *relationships, std::uint64_t{1} << 24) : std::string();
  // The relationships kept, element by element.
  std::string kept;
  std::size_t at = 0;
  while (!text.empty()) {
    const std::size_t start = text.find("<Relationship ", at);
    const std::size_t stop = start == std::string::npos ? start : text.find('>', start);
    if (stop == std::string::npos) {
      kept += text.substr(at);
      break;
    }
    const std::string element = text.substr(start, stop + 1 - start);
    std::string target = Attribute(element, "Target");
    const bool external = Lowered(Attribute(element, "TargetMode")) == "external";
    if (!target.empty() && target[0] == '/') {
      target.erase(0, 1);
    }
    kept += text.substr(at, start - at);
    if (!external && !target.empty() && parts.count(Lowered(target)) == 0) {
      repaired.MissingTargets.push_back("/" + target);
    } else {
      kept += element;
    }
    at = stop + 1;
  }
  if (repaired.MissingTargets.empty()) {
    repaired.Package = std::move(package);
    return repaired;
  }

  // The archive again: every other entry as it was stored, the relationships stored anew.
  repaired.Package = ZipRebuilt(package, entries, {{relationships->Name, kept}});
  return repaired;
}

} // namespace LatticeThreeMf
