/*
 * Creates a uniquely named directory on construction, lets a test write, read and list files in it
 * by bare name, and deletes the whole tree on destruction.
 */
#include "ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lattice-tool-test-XXXXXX";
  // mkdtemp fills in the six X's in place, so it needs a writable buffer with a terminating null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch folder");
  }
  Folder.assign(name.data());
}

ScratchFolder::~ScratchFolder() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

std::set<std::string> ScratchFolder::Entries() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void ScratchFolder::Write(const std::string& name, const std::string& contents) const {
  std::ofstream file(File(name), std::ios::binary | std::ios::trunc);
  file << contents;
}

std::string ScratchFolder::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream file(File(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
