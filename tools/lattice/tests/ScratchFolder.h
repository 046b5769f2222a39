// A fresh, empty folder for one test, removed with everything in it afterwards.
#ifndef LATTICE_TOOL_TESTS_SCRATCHFOLDER_H
#define LATTICE_TOOL_TESTS_SCRATCHFOLDER_H

#include <set>
#include <string>

class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return Folder; }
  // The path of name inside the folder.
  std::string File(const std::string& name) const { return Folder + "/" + name; }
  // The names of every entry in the folder, hidden ones included.
  std::set<std::string> Entries() const;

  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;

private:
  std::string Folder;
};

#endif
