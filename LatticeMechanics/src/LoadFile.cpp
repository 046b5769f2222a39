/*
 * Turns a JSON load file into LoadSets and stops with a MechanicsError at the first thing it does
 * not accept. Read loads the text and passes it to Parse, which walks the sets array and has
 * ParseSet read each entry through the small checked readers. A growing place name is passed down,
 * so an error deep in a set reads like "loads.json: sets[0].box must be a finite number". Nodes
 * are not looked up here: a set keeps its selection, holds and forces as given.
 */
#include "LoadFile.h"

#include "MechanicsError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace LatticeMechanics {

namespace {

using Json = nlohmann::json;

// The order is the component index used for Held and Force: translations at 0 to 2, rotations at 3
// to 5.
const char* const ComponentNames[6] = {"ux", "uy", "uz", "rx", "ry", "rz"};

// The parts joined into one line.
std::string Line(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) {
    line += part;
  }
  return line;
}

std::size_t ComponentIndex(const std::string& name, const std::string& where) {
  for (std::size_t k = 0; k < 6; ++k) {
    if (name == ComponentNames[k]) {
      return k;
    }
  }
  throw MechanicsError(where + ": unknown component '" + name + "' (use ux, uy, uz, rx, ry or rz)");
}

// Integers pass as well and are converted; the place name in where is used just for the message.
double Number(const Json& value, const std::string& where) {
  if (!value.is_number() || !std::isfinite(value.get<double>())) {
    throw MechanicsError(where + " must be a finite number");
  }
  return value.get<double>();
}

std::array<double, 3> Triple(const Json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 3) {
    throw MechanicsError(where + " must be an array of three numbers");
  }
  return {Number(value[0], where), Number(value[1], where), Number(value[2], where)};
}

int AxisOf(const Json& value, const std::string& where) {
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    if (name == "x" || name == "y" || name == "z") {
      // The letters are consecutive, so "z" gives 2; upper case is refused.
      return name[0] - 'x';
    }
  }
  throw MechanicsError(where + " must be \"x\", \"y\" or \"z\"");
}

// Reads one set. name is the prefix of the messages and is kept as the set's Name, so a later
// error can point to the same entry.
NodeSetLoad ParseSet(const Json& entry, const std::string& name) {
  if (!entry.is_object()) {
    throw MechanicsError(name + " must be an object");
  }
  NodeSetLoad set;
  set.Name = name;
  bool placed = false;
  for (const auto& [key, value] : entry.items()) {
    const std::string where = Line({name, ".", key});
    if (key == "box") {
      if (!value.is_array() || value.size() != 6) {
        throw MechanicsError(where + " must be [xmin, ymin, zmin, xmax, ymax, zmax]");
      }
      for (std::size_t axis = 0; axis < 3; ++axis) {
        // The six numbers are two corners: the minimum at axis, the maximum at axis + 3. Equal
        // values are accepted, so a box may be flat.
        set.Where.BoxMin[axis] = Number(value[axis], where);
        set.Where.BoxMax[axis] = Number(value[axis + 3], where);
        if (set.Where.BoxMin[axis] > set.Where.BoxMax[axis]) {
          throw MechanicsError(where + " has a minimum above its maximum");
        }
      }
      set.Where.Shape = NodeSelection::Kind::Box;
      // Whichever of box and plane is read second throws, as placed is already true.
      placed = placed ? throw MechanicsError(name + " gives both \"box\" and \"plane\"") : true;
    } else if (key == "plane") {
      if (!value.is_object()) {
        throw MechanicsError(where + " must be {\"axis\": \"x\", \"at\": 0}");
      }
      // Both flags are needed because PlaneAxis and PlaneAt alone cannot show whether a value was
      // given.
      bool hasAxis = false;
      bool hasAt = false;
      for (const auto& [planeKey, planeValue] : value.items()) {
        if (planeKey == "axis") {
          set.Where.PlaneAxis = AxisOf(planeValue, where + ".axis");
          hasAxis = true;
        } else if (planeKey == "at") {
          set.Where.PlaneAt = Number(planeValue, where + ".at");
          hasAt = true;
        } else {
          throw MechanicsError(Line({where, ": unknown key '", planeKey, "' (use axis and at)"}));
        }
      }
      if (!hasAxis || !hasAt) {
        throw MechanicsError(where + " needs both \"axis\" and \"at\"");
      }
      set.Where.Shape = NodeSelection::Kind::Plane;
      placed = placed ? throw MechanicsError(name + " gives both \"box\" and \"plane\"") : true;
    } else if (key == "fix") {
      if (!value.is_array() || value.empty()) {
        throw MechanicsError(where + " must be a non-empty array of component names");
      }
      for (const Json& component : value) {
        if (!component.is_string()) {
          throw MechanicsError(where + " must hold component names such as \"ux\"");
        }
        const std::size_t k = ComponentIndex(component.get<std::string>(), where);
        if (set.Held[k]) {
          throw MechanicsError(where + ": " + ComponentNames[k] +
                               " is both fixed and displaced, or fixed twice");
        }
        // Fixed is simply held at zero; from here on, a second mention in fix or displace is
        // refused.
        set.Held[k] = 0.0;
      }
    } else if (key == "displace") {
      if (!value.is_object() || value.empty()) {
        throw MechanicsError(where + " must be a non-empty object such as {\"uz\": -0.01}");
      }
      for (const auto& [component, amount] : value.items()) {
        // The same index and the same check as for fix: {"uz": -0.01} sets Held[2] to -0.01.
        const std::size_t k = ComponentIndex(component, where);
        if (set.Held[k]) {
          throw MechanicsError(
              Line({where, ": ", component, " is both fixed and displaced, or fixed twice"}));
        }
        set.Held[k] = Number(amount, Line({where, ".", component}));
      }
    } else if (key == "force" || key == "moment") {
      const std::array<double, 3> triple = Triple(value, where);
      for (std::size_t k = 0; k < 3; ++k) {
        // Force and moment share one array: a moment of [0, 0, 5] puts 5 in Force[5] and leaves
        // the force entries alone.
        set.Force[(key == "force" ? 0 : 3) + k] = triple[k];
      }
    } else {
      // A misspelt key stops the reading instead of being dropped silently.
      throw MechanicsError(
          Line({name, ": unknown key '", key, "' (use box, plane, fix, displace, force, moment)"}));
    }
  }
  if (!placed) {
    throw MechanicsError(name + " needs \"box\" or \"plane\" to choose its nodes");
  }
  return set;
}

} // namespace

// source only labels the messages, so text that did not come from a file can be parsed too.
LoadSets LoadFile::Parse(const std::string& text, const std::string& source) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& error) {
    throw MechanicsError(source + ": not JSON (" + error.what() + ")");
  }
  if (!document.is_object()) {
    throw MechanicsError(source + ": must be an object {\"sets\": [...]}");
  }
  LoadSets loads;
  for (const auto& [key, value] : document.items()) {
    if (key != "sets") {
      throw MechanicsError(Line({source, ": unknown key '", key, "' (use sets)"}));
    }
    if (!value.is_array() || value.empty()) {
      throw MechanicsError(source + ": sets must be a non-empty array");
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      loads.Sets.push_back(ParseSet(value[i], source + ": sets[" + std::to_string(i) + "]"));
    }
  }
  // An object without keys never enters the loop above, so {} is caught here.
  if (loads.Sets.empty()) {
    throw MechanicsError(source + ": names no node set (\"sets\" is missing)");
  }
  return loads;
}

LoadSets LoadFile::Read(const std::string& path) {
  // Binary mode hands the parser the bytes unaltered by line-ending translation.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw MechanicsError("cannot read the load file " + path);
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), path);
}

} // namespace LatticeMechanics
