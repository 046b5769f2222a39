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

namespace {

// lib3mf's own records, with what reading the XML costs on top: a vertex, a beam and a triangle
// (measured: importing 1.9 million vertices and 1.7 million beams peaks at 864 MB).
constexpr std::uint64_t Lib3mfBytesPerVertex = 80;
constexpr std::uint64_t Lib3mfBytesPerBeam = 96;
constexpr std::uint64_t Lib3mfBytesPerTriangle = 48;

std::uint64_t Little(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | at[i];
  }
  return value;
}

[[noreturn]] void Damaged(const std::string& what) {
  throw LatticeThreeMf::ThreeMfError("damaged zip archive: " + what);
}

// The objects of the model parts as the build places them: each object's own vertices, beams
// and triangles and the objects its components name (one entry per component), and the objects
// the build items name. Object ids are kept as written; 3MF gives each a number unique in the
// package.
struct PlacementGraph {
  struct Object {
    std::uint64_t Own[3] = {0, 0, 0};
    std::vector<std::string> Children;
  };
  std::map<std::string, Object> Objects;
  std::vector<std::string> Items;
  // Elements outside any object (a damaged part) count here, placed nowhere.
  Object Outside;
  Object* Open = &Outside;

  void Enter(const std::string& id) { Open = &Objects[id]; }
  Object& Current() { return *Open; }
};

// Counts summed with saturation: a count past 2^64 is simply too large.
void AddTimes(std::uint64_t (&total)[3], const std::uint64_t (&each)[3], std::uint64_t times) {
  for (int i = 0; i < 3; ++i) {
    total[i] = LatticeMemory::Plus(total[i], LatticeMemory::Times(each[i], times));
  }
}

// What the build places, every component expanded: each object's expanded counts are found
// once, children before parents (an explicit stack, so that a deep chain cannot exhaust the
// call stack), then each build item adds its object's. A component that names an unknown object
// places nothing (the reader refuses it); one that leads back to its own object is refused.
void CountPlacements(const PlacementGraph& graph, ThreeMfCensus& census) {
  enum class Mark { New, Open, Done };
  std::map<std::string, std::pair<Mark, std::array<std::uint64_t, 3>>> expanded;
  for (const auto& [id, object] : graph.Objects) {
    expanded[id] = {Mark::New, {0, 0, 0}};
  }
  for (const auto& [root, unused] : graph.Objects) {
    (void)unused;
    if (expanded[root].first != Mark::New) {
      continue;
    }
    std::vector<std::pair<const std::string*, std::size_t>> stack{{&root, 0}};
    expanded[root].first = Mark::Open;
    while (!stack.empty()) {
      auto& [id, next] = stack.back();
      const PlacementGraph::Object& object = graph.Objects.at(*id);
      if (next < object.Children.size()) {
        const std::string& child = object.Children[next++];
        const auto found = expanded.find(child);
        if (found == expanded.end() || found->second.first == Mark::Done) {
          continue;
        }
        if (found->second.first == Mark::Open) {
          throw LatticeThreeMf::ThreeMfError("the components of object " + child +
                                             " lead back to it");
        }
        found->second.first = Mark::Open;
        stack.emplace_back(&found->first, 0);
        continue;
      }
      std::uint64_t total[3] = {object.Own[0], object.Own[1], object.Own[2]};
      for (const std::string& child : object.Children) {
        const auto found = expanded.find(child);
        if (found != expanded.end()) {
          const std::uint64_t each[3] = {found->second.second[0], found->second.second[1],
                                         found->second.second[2]};
          AddTimes(total, each, 1);
        }
      }
      auto& done = expanded[*id];
      done.first = Mark::Done;
      done.second = {total[0], total[1], total[2]};
      stack.pop_back();
    }
  }
  std::uint64_t placed[3] = {0, 0, 0};
  for (const std::string& item : graph.Items) {
    const auto found = expanded.find(item);
    if (found != expanded.end()) {
      const std::uint64_t each[3] = {found->second.second[0], found->second.second[1],
                                     found->second.second[2]};
      AddTimes(placed, each, 1);
    }
  }
  census.PlacedVertices = placed[0];
  census.PlacedBeams = placed[1];
  census.PlacedTriangles = placed[2];
}

// Scans XML text fed in pieces: counts the elements by their local name and checks the radius
// attributes of beams. Markup inside comments or CDATA is not told apart; model parts have none
// that matters.
class ElementScanner {
public:
  explicit ElementScanner(ThreeMfCensus& census) : Census(census) {}

  void Feed(const std::uint8_t* bytes, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* const end = text + size;
    while (text != end) {
      // Runs that change nothing are skipped whole: text between elements, and the values of
      // attributes that are not looked at.
      if (Current == State::Text) {
        const void* next = std::memchr(text, '<', static_cast<std::size_t>(end - text));
        if (next == nullptr) {
          return;
        }
        text = static_cast<const char*>(next);
      } else if (Current == State::Value && !Wanted) {
        const void* next = std::memchr(text, Quote, static_cast<std::size_t>(end - text));
        if (next == nullptr) {
          return;
        }
        text = static_cast<const char*>(next);
      }
      Step(*text++);
    }
  }

  enum class State { Text, Name, Attributes, Value };

  static bool IsNameCharacter(char c) {
    return !(std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '>' || c == '=' ||
             c == '"' || c == '\'' || c == '<');
  }

  // The objects and build items, once every part is scanned.
  const PlacementGraph& Graph() const { return Objects; }

private:
  void EndName() {
    const std::string::size_type colon = Name.find_last_of(':');
    const std::string local = colon == std::string::npos ? Name : Name.substr(colon + 1);
    InBeam = local == "beam";
    Element = local == "object"      ? Kind::Object
              : local == "component" ? Kind::Component
              : local == "item"      ? Kind::Item
                                     : Kind::Other;
    if (local == "vertex") {
      ++Census.Vertices;
      ++Objects.Current().Own[0];
    } else if (InBeam) {
      ++Census.Beams;
      ++Objects.Current().Own[1];
    } else if (local == "triangle") {
      ++Census.Triangles;
      ++Objects.Current().Own[2];
    }
  }

  void EndValue() {
    if (Reference) {
      if (Element == Kind::Object) {
        Objects.Enter(Value);
      } else if (Element == Kind::Component) {
        Objects.Current().Children.push_back(Value);
      } else {
        Objects.Items.push_back(Value);
      }
      return;
    }
    if (Wanted) {
      char* end = nullptr;
      const double radius = std::strtod(Value.c_str(), &end);
      // Text that is no number at all makes lib3mf refuse the file, which it then reports.
      if (Value.empty() || end == Value.c_str()) {
        return;
      }
      if (!(radius >= 0.0 && radius < ThreeMfCensus::LargestRadius)) {
        ++Census.ReplacedRadii;
      } else if (radius == 0.0) {
        ++Census.ZeroRadii;
      }
    }
  }

  void Step(char c) {
    switch (Current) {
    case State::Text:
      if (c == '<') {
        Name.clear();
        Current = State::Name;
      }
      break;
    case State::Name:
      if (IsNameCharacter(c)) {
        if (Name.size() < 64) {
          Name += c;
        }
        break;
      }
      EndName();
      Attribute.clear();
      AfterName = false;
      Current = c == '>' ? State::Text : State::Attributes;
      break;
    case State::Attributes:
      if (c == '>') {
        Current = State::Text;
      } else if (c == '"' || c == '\'') {
        Quote = c;
        Value.clear();
        Wanted = InBeam && (Attribute == "r1" || Attribute == "r2");
        Reference =
            (Element == Kind::Object && Attribute == "id") ||
            ((Element == Kind::Component || Element == Kind::Item) && Attribute == "objectid");
        Wanted = Wanted || Reference;
        Current = State::Value;
      } else if (IsNameCharacter(c)) {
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
      } else if (Value.size() < 64) {
        Value += c;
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
  bool InBeam = false;
  bool AfterName = false;
  // Whether the value being read is a beam's radius or an object reference, and which.
  bool Wanted = false;
  bool Reference = false;
  enum class Kind { Object, Component, Item, Other };
  Kind Element = Kind::Other;
  PlacementGraph Objects;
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
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    Damaged("cannot start inflating");
  }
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
      inflateEnd(&stream);
      Damaged("bad deflate data in a model part");
    }
    if (produced == 0 && stream.avail_in == 0 && left == 0 && result != Z_STREAM_END) {
      inflateEnd(&stream);
      Damaged("a model part is cut short");
    }
    scanner.Feed(piece.data(), produced);
    census.ModelBytes += produced;
    if (census.MemoryNeeded() > budget) {
      census.Complete = false;
      break;
    }
  }
  inflateEnd(&stream);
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
  CountPlacements(scanner.Graph(), census);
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
      Plus(Times(Vertices, Lib3mfBytesPerVertex), Times(Beams, Lib3mfBytesPerBeam)),
      Plus(Times(Triangles, Lib3mfBytesPerTriangle), LatticeMemory::ModelBytes(vertices, beams)));
}

std::uint64_t ThreeMfCensus::SolidMemoryNeeded() const {
  using LatticeMemory::Plus;
  using LatticeMemory::Times;
  const std::uint64_t triangles = std::max(Triangles, PlacedTriangles);
  return Plus(Plus(Times(Vertices, Lib3mfBytesPerVertex), Times(Triangles, Lib3mfBytesPerTriangle)),
              Times(triangles, LatticeMemory::BytesPerTriangle));
}
