#include "ThreeMfCensus.h"

#include "AvailableMemory.h"
#include "MemoryCosts.h"
#include "ThreeMfError.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace LatticeThreeMf {

namespace {

// lib3mf's own records, with what reading the XML costs on top: a vertex, a beam and a triangle
// (measured: importing 1.9 million vertices and 1.7 million beams peaks at 864 MB).
constexpr std::uint64_t Lib3mfBytesPerVertex = 80;
constexpr std::uint64_t Lib3mfBytesPerBeam = 96;
constexpr std::uint64_t Lib3mfBytesPerTriangle = 48;
// A build item or component as the census keeps it (its object's id, its transform, where it
// lies), and a placement of a mesh as the reader expands it (the mesh and the composed map).
constexpr std::uint64_t BytesPerPlacingElement = 200;
constexpr std::uint64_t BytesPerPlacement = 112;

std::uint64_t Little(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | at[i];
  }
  return value;
}

[[noreturn]] void Damaged(const std::string& what) {
  throw ThreeMfError("damaged zip archive: " + what);
}

// Counts summed with saturation: a count past 2^64 is simply too large.
void AddTimes(std::uint64_t (&total)[4], const std::uint64_t (&each)[4], std::uint64_t times) {
  for (int i = 0; i < 4; ++i) {
    total[i] = LatticeMemory::Plus(total[i], LatticeMemory::Times(each[i], times));
  }
}

// What the build places, every component expanded: each object's expanded counts (vertices,
// beams, triangles, mesh placements) are found once, children before parents (an explicit stack,
// so that a deep chain cannot exhaust the call stack), then each build item adds its object's.
// A reference to an unknown object places nothing (the reader refuses it); components that lead
// back to their own object are refused.
void CountPlacements(ThreeMfCensus& census) {
  using Object = ThreeMfCensus::Object;
  enum class Mark { New, Open, Done };
  struct Expanded {
    Mark State = Mark::New;
    std::uint64_t Counts[4] = {0, 0, 0, 0};
  };
  std::map<std::string, Expanded> expanded;
  for (const auto& [id, object] : census.Objects) {
    (void)object;
    expanded[id] = Expanded();
  }
  for (const auto& [root, unused] : census.Objects) {
    (void)unused;
    if (expanded[root].State != Mark::New) {
      continue;
    }
    std::vector<std::pair<const std::string*, std::size_t>> stack{{&root, 0}};
    expanded[root].State = Mark::Open;
    while (!stack.empty()) {
      auto& [id, next] = stack.back();
      const Object& object = census.Objects.at(*id);
      if (next < object.Components.size()) {
        const std::string& child = object.Components[next++].Object;
        const auto found = expanded.find(child);
        if (found == expanded.end() || found->second.State == Mark::Done) {
          continue;
        }
        if (found->second.State == Mark::Open) {
          throw ThreeMfError("the components of object " + child + " lead back to it");
        }
        found->second.State = Mark::Open;
        stack.emplace_back(&found->first, 0);
        continue;
      }
      std::uint64_t total[4] = {object.Own[0], object.Own[1], object.Own[2], object.Mesh ? 1u : 0u};
      for (const ThreeMfCensus::Reference& child : object.Components) {
        const auto found = expanded.find(child.Object);
        if (found != expanded.end()) {
          AddTimes(total, found->second.Counts, 1);
        }
      }
      Expanded& done = expanded[*id];
      done.State = Mark::Done;
      std::copy(total, total + 4, done.Counts);
      stack.pop_back();
    }
  }
  std::uint64_t placed[4] = {0, 0, 0, 0};
  for (const ThreeMfCensus::Reference& item : census.Items) {
    const auto found = expanded.find(item.Object);
    if (found != expanded.end()) {
      AddTimes(placed, found->second.Counts, 1);
    }
  }
  census.PlacedVertices = placed[0];
  census.PlacedBeams = placed[1];
  census.PlacedTriangles = placed[2];
  census.PlacedMeshes = placed[3];
}

// Scans XML text fed in pieces: counts the elements by their local name, checks the radius
// attributes of beams, and records the objects, their components and the build items with
// their transforms and where they lie. Comments, CDATA sections and processing instructions are
// passed over whole.
class ElementScanner {
public:
  explicit ElementScanner(ThreeMfCensus& census) : Census(census) {}

  // A new model part begins: its offsets count from 0, its ranges go under its name.
  void BeginPart(const std::string& name) {
    Offset = 0;
    Ranges = &Census.PlacingRanges[name];
    Current = State::Text;
    OpenObject = nullptr;
    InPlacing = false;
  }

  void Feed(const std::uint8_t* bytes, std::size_t size) {
    const char* const start = reinterpret_cast<const char*>(bytes);
    const char* text = start;
    const char* const end = text + size;
    while (text != end) {
      // Runs that change nothing are skipped whole: text between elements, and the values of
      // attributes that are not looked at.
      if (Current == State::Text) {
        const void* next = std::memchr(text, '<', static_cast<std::size_t>(end - text));
        if (next == nullptr) {
          break;
        }
        text = static_cast<const char*>(next);
      } else if (Current == State::Value && !Wanted) {
        const void* next = std::memchr(text, Quote, static_cast<std::size_t>(end - text));
        if (next == nullptr) {
          break;
        }
        text = static_cast<const char*>(next);
      }
      Here = Offset + static_cast<std::uint64_t>(text - start);
      Step(*text++);
    }
    Offset += size;
  }

  enum class State { Text, Name, Attributes, Value, Comment, CData, Instruction };

  static bool IsNameCharacter(char c) {
    return !(std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '>' || c == '=' ||
             c == '"' || c == '\'' || c == '<');
  }

private:
  enum class Kind { Object, Component, Item, Other };

  void EndName() {
    const std::string::size_type colon = Name.find_last_of(':');
    const std::string local = colon == std::string::npos ? Name : Name.substr(colon + 1);
    if (Closing) {
      if (local == "object") {
        OpenObject = nullptr;
      } else if (InPlacing && (local == "item" || local == "component")) {
        ClosingPlacing = true;
      }
      Element = Kind::Other;
      InBeam = false;
      return;
    }
    InBeam = local == "beam";
    Element = local == "object"      ? Kind::Object
              : local == "component" ? Kind::Component
              : local == "item"      ? Kind::Item
                                     : Kind::Other;
    ThreeMfCensus::Object& counted = OpenObject != nullptr ? *OpenObject : Outside;
    if (local == "vertex") {
      ++Census.Vertices;
      ++counted.Own[0];
    } else if (InBeam) {
      ++Census.Beams;
      ++counted.Own[1];
    } else if (local == "triangle") {
      ++Census.Triangles;
      ++counted.Own[2];
    } else if (local == "mesh") {
      counted.Mesh = true;
    } else if (Element == Kind::Component || Element == Kind::Item) {
      Placing = ThreeMfCensus::Reference();
      PlacingStart = TagStart;
      TransformText.clear();
    }
  }

  // The tag ends at the '>' just read; selfClosing when it was "/>".
  void EndTag(bool selfClosing) {
    const std::uint64_t after = Here + 1;
    if (ClosingPlacing) {
      Ranges->emplace_back(PlacingStart, after);
      ClosingPlacing = false;
      InPlacing = false;
    } else if (!Closing && (Element == Kind::Component || Element == Kind::Item)) {
      if (!TransformText.empty()) {
        Placing.Map = TransformOfText(TransformText);
      }
      ++Census.PlacingElements;
      if (Element == Kind::Item) {
        Census.Items.push_back(Placing);
      } else {
        (OpenObject != nullptr ? *OpenObject : Outside).Components.push_back(Placing);
      }
      if (selfClosing) {
        Ranges->emplace_back(PlacingStart, after);
      } else {
        InPlacing = true;
      }
    } else if (!Closing && Element == Kind::Object && selfClosing) {
      OpenObject = nullptr;
    }
    Current = State::Text;
  }

  void EndValue() {
    if (Element == Kind::Object && Attribute == "id") {
      OpenObject = &Census.Objects[Value];
      return;
    }
    if ((Element == Kind::Component || Element == Kind::Item) && Attribute == "objectid") {
      Placing.Object = Value;
      return;
    }
    if ((Element == Kind::Component || Element == Kind::Item) && Attribute == "transform") {
      TransformText = Value;
      return;
    }
    if (InBeam && (Attribute == "r1" || Attribute == "r2")) {
      char* stop = nullptr;
      const double radius = std::strtod(Value.c_str(), &stop);
      // Text that is no number at all makes lib3mf refuse the file, which it then reports.
      if (Value.empty() || stop == Value.c_str()) {
        return;
      }
      if (!(radius >= 0.0 && radius < ThreeMfCensus::LargestRadius)) {
        ++Census.ReplacedRadii;
      } else if (radius == 0.0) {
        ++Census.ZeroRadii;
      }
    }
  }

  // Whether the last characters read, c included, end with tail.
  bool Ends(char c, const char* tail) {
    Last[0] = Last[1];
    Last[1] = Last[2];
    Last[2] = c;
    const std::size_t length = std::strlen(tail);
    return std::memcmp(Last + 3 - length, tail, length) == 0;
  }

  void Step(char c) {
    switch (Current) {
    case State::Text:
      if (c == '<') {
        Name.clear();
        Closing = false;
        ClosingPlacing = false;
        TagStart = Here;
        Current = State::Name;
      }
      break;
    case State::Name:
      if (Name.empty() && !Closing && c == '/') {
        Closing = true;
        break;
      }
      if (Name.empty() && !Closing && c == '?') {
        Current = State::Instruction;
        Last[0] = Last[1] = Last[2] = '\0';
        break;
      }
      if (IsNameCharacter(c)) {
        if (Name.size() < 64) {
          Name += c;
        }
        if (Name == "!--") {
          Current = State::Comment;
          Last[0] = Last[1] = Last[2] = '\0';
        } else if (Name == "![CDATA[") {
          Current = State::CData;
          Last[0] = Last[1] = Last[2] = '\0';
        }
        break;
      }
      EndName();
      Attribute.clear();
      AfterName = false;
      SlashSeen = false;
      if (c == '>') {
        EndTag(false);
      } else {
        SlashSeen = c == '/';
        Current = State::Attributes;
      }
      break;
    case State::Attributes:
      if (c == '>') {
        EndTag(SlashSeen);
      } else if (c == '/') {
        SlashSeen = true;
      } else if (c == '"' || c == '\'') {
        Quote = c;
        Value.clear();
        Wanted = (InBeam && (Attribute == "r1" || Attribute == "r2")) ||
                 (Element == Kind::Object && Attribute == "id") ||
                 ((Element == Kind::Component || Element == Kind::Item) &&
                  (Attribute == "objectid" || Attribute == "transform"));
        SlashSeen = false;
        Current = State::Value;
      } else if (IsNameCharacter(c)) {
        SlashSeen = false;
        if (AfterName) {
          Attribute.clear();
          AfterName = false;
        }
        if (Attribute.size() < 64) {
          Attribute += c;
        }
      } else {
        AfterName = !Attribute.empty();
      }
      break;
    case State::Value:
      if (c == Quote) {
        EndValue();
        AfterName = true;
        Current = State::Attributes;
      } else if (Value.size() < 512) {
        Value += c;
      }
      break;
    case State::Comment:
      if (Ends(c, "-->")) {
        Current = State::Text;
      }
      break;
    case State::CData:
      if (Ends(c, "]]>")) {
        Current = State::Text;
      }
      break;
    case State::Instruction:
      if (Ends(c, "?>")) {
        Current = State::Text;
      }
      break;
    }
  }

  ThreeMfCensus& Census;
  State Current = State::Text;
  std::string Name;
  std::string Attribute;
  std::string Value;
  char Quote = '"';
  char Last[3] = {'\0', '\0', '\0'};
  bool Closing = false;
  bool InBeam = false;
  bool AfterName = false;
  bool SlashSeen = false;
  // Whether the value being read is one looked at.
  bool Wanted = false;
  Kind Element = Kind::Other;
  // The object whose elements are being read; elements outside any object (a damaged part)
  // count in Outside, placed nowhere.
  ThreeMfCensus::Object* OpenObject = nullptr;
  ThreeMfCensus::Object Outside;
  // The build item or component being read, where it began, and its transform's text; whether
  // it has children still to close, and whether the tag being read closes it.
  ThreeMfCensus::Reference Placing;
  std::uint64_t PlacingStart = 0;
  std::string TransformText;
  bool InPlacing = false;
  bool ClosingPlacing = false;
  // Offsets in the part: of the piece being fed, of the character being read, of the tag's '<'.
  std::uint64_t Offset = 0;
  std::uint64_t Here = 0;
  std::uint64_t TagStart = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>>* Ranges = nullptr;
};

bool IsModelPart(const std::string& name) {
  const std::string suffix = ".model";
  if (name.size() < suffix.size()) {
    return false;
  }
  std::string tail = name.substr(name.size() - suffix.size());
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == suffix;
}

// Inflates a deflated part into the scanner, stopping early once the census exceeds budget.
void Inflate(const std::uint8_t* data, std::size_t size, ElementScanner& scanner,
             ThreeMfCensus& census, std::uint64_t budget) {
  // Ends the stream however the scan is left: the scanner throws for a bad transform.
  struct Stream {
    z_stream State{};
    bool Started = false;
    ~Stream() {
      if (Started) {
        inflateEnd(&State);
      }
    }
  } inflating;
  z_stream& stream = inflating.State;
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    Damaged("cannot start inflating");
  }
  inflating.Started = true;
  std::vector<std::uint8_t> piece(1 << 16);
  stream.next_in = const_cast<Bytef*>(data);
  std::size_t left = size;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      const std::size_t take = std::min<std::size_t>(left, 1u << 30);
      stream.avail_in = static_cast<uInt>(take);
      left -= take;
    }
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = piece.size() - stream.avail_out;
    if (result != Z_OK && result != Z_STREAM_END) {
      Damaged("bad deflate data in a model part");
    }
    if (produced == 0 && stream.avail_in == 0 && left == 0 && result != Z_STREAM_END) {
      Damaged("a model part is cut short");
    }
    scanner.Feed(piece.data(), produced);
    census.ModelBytes += produced;
    if (census.MemoryNeeded() > budget) {
      census.Complete = false;
      break;
    }
  }
}

} // namespace

ThreeMfCensus ThreeMfCensus::Of(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t EndRecordBytes = 22;
  if (size < EndRecordBytes) {
    Damaged("too short for a zip archive");
  }
  // The end-of-directory record, searched from the end (it may be followed by a comment).
  std::size_t end = size - EndRecordBytes + 1;
  const std::size_t earliest = size > EndRecordBytes + 65535 ? size - EndRecordBytes - 65535 : 0;
  bool found = false;
  while (end-- > earliest) {
    if (Little(data + end, 4) == 0x06054b50) {
      found = true;
      break;
    }
  }
  if (!found) {
    Damaged("no end-of-directory record");
  }
  std::uint64_t entries = Little(data + end + 10, 2);
  std::uint64_t directorySize = Little(data + end + 12, 4);
  std::uint64_t directoryOffset = Little(data + end + 16, 4);
  if (entries == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff) {
    // Zip64: the locator just before the record points at the 64-bit record.
    if (end < 20 || Little(data + end - 20, 4) != 0x07064b50) {
      Damaged("no zip64 locator");
    }
    const std::uint64_t record = Little(data + end - 20 + 8, 8);
    if (record > size || size - record < 56 || Little(data + record, 4) != 0x06064b50) {
      Damaged("bad zip64 end-of-directory record");
    }
    entries = Little(data + record + 32, 8);
    directorySize = Little(data + record + 40, 8);
    directoryOffset = Little(data + record + 48, 8);
  }
  if (directoryOffset > size || directorySize > size - directoryOffset) {
    Damaged("the directory lies outside the file");
  }

  ThreeMfCensus census;
  ElementScanner scanner(census);
  const std::uint64_t budget = LatticeMemory::AvailableBytes();
  std::uint64_t at = directoryOffset;
  const std::uint64_t directoryEnd = directoryOffset + directorySize;
  for (std::uint64_t entry = 0; entry < entries; ++entry) {
    if (directoryEnd - at < 46 || Little(data + at, 4) != 0x02014b50) {
      Damaged("bad directory entry");
    }
    const std::uint8_t* header = data + at;
    const std::uint64_t method = Little(header + 10, 2);
    std::uint64_t compressed = Little(header + 20, 4);
    std::uint64_t uncompressed = Little(header + 24, 4);
    const std::uint64_t nameLength = Little(header + 28, 2);
    const std::uint64_t extraLength = Little(header + 30, 2);
    const std::uint64_t commentLength = Little(header + 32, 2);
    std::uint64_t local = Little(header + 42, 4);
    if (directoryEnd - at - 46 < nameLength + extraLength + commentLength) {
      Damaged("bad directory entry");
    }
    const std::string name(reinterpret_cast<const char*>(header + 46),
                           static_cast<std::size_t>(nameLength));
    // Zip64 sizes and offset, in this order, for the fields that are all ones.
    const std::uint8_t* extra = header + 46 + nameLength;
    for (std::uint64_t offset = 0; offset + 4 <= extraLength;) {
      const std::uint64_t id = Little(extra + offset, 2);
      const std::uint64_t length = Little(extra + offset + 2, 2);
      if (offset + 4 + length > extraLength) {
        break;
      }
      if (id == 0x0001) {
        const std::uint8_t* field = extra + offset + 4;
        std::uint64_t used = 0;
        for (std::uint64_t* value : {&uncompressed, &compressed, &local}) {
          if (*value == 0xffffffff && used + 8 <= length) {
            *value = Little(field + used, 8);
            used += 8;
          }
        }
      }
      offset += 4 + length;
    }
    at += 46 + nameLength + extraLength + commentLength;

    if (!IsModelPart(name)) {
      continue;
    }
    if (local > size || size - local < 30 || Little(data + local, 4) != 0x04034b50) {
      Damaged("bad local header of " + name);
    }
    const std::uint64_t start =
        local + 30 + Little(data + local + 26, 2) + Little(data + local + 28, 2);
    if (start > size || compressed > size - start) {
      Damaged(name + " lies outside the file");
    }
    scanner.BeginPart(name);
    if (method == 0) {
      scanner.Feed(data + start, static_cast<std::size_t>(compressed));
      census.ModelBytes += compressed;
    } else if (method == 8) {
      Inflate(data + start, static_cast<std::size_t>(compressed), scanner, census, budget);
    } else {
      Damaged(name + " uses compression method " + std::to_string(method));
    }
    // Enough for the verdict: the rest would only make the figure larger.
    if (census.MemoryNeeded() > budget) {
      census.Complete = false;
      return census;
    }
  }
  CountPlacements(census);
  return census;
}

std::uint64_t ThreeMfCensus::MemoryNeeded() const {
  using LatticeMemory::Plus;
  using LatticeMemory::Times;
  // lib3mf holds the elements as written; the lattice holds every placement of them. Before
  // the placements are counted, each element counts once.
  const std::uint64_t vertices = std::max(Vertices, PlacedVertices);
  const std::uint64_t beams = std::max(Beams, PlacedBeams);
  return Plus(
      Plus(Plus(Times(Vertices, Lib3mfBytesPerVertex), Times(Beams, Lib3mfBytesPerBeam)),
           Plus(Times(Triangles, Lib3mfBytesPerTriangle),
                LatticeMemory::ModelBytes(vertices, beams))),
      Plus(Times(PlacingElements, BytesPerPlacingElement), Times(PlacedMeshes, BytesPerPlacement)));
}

std::uint64_t ThreeMfCensus::SolidMemoryNeeded() const {
  using LatticeMemory::Plus;
  using LatticeMemory::Times;
  const std::uint64_t triangles = std::max(Triangles, PlacedTriangles);
  return Plus(
      Plus(Plus(Times(Vertices, Lib3mfBytesPerVertex), Times(Triangles, Lib3mfBytesPerTriangle)),
           Times(triangles, LatticeMemory::BytesPerTriangle)),
      Plus(Times(PlacingElements, BytesPerPlacingElement), Times(PlacedMeshes, BytesPerPlacement)));
}

} // namespace LatticeThreeMf
