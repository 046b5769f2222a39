/*
 * Turns a report table into JSON text, keeping the rows in table order. Each row's variant value
 * is converted by a visitor with one overload per kind of value, and the finished object is then
 * printed in one go.
 */
#include "ReportTable.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// JSON has no NaN or infinity, so such values become null, inside lists as well.
nlohmann::ordered_json Number(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json JsonOf(const LatticeJobs::ReportValue& value) {
  struct Visitor {
    nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
    nlohmann::ordered_json operator()(double number) const { return Number(number); }
    nlohmann::ordered_json operator()(std::uint64_t count) const { return count; }
    nlohmann::ordered_json operator()(bool yes) const { return yes; }
    nlohmann::ordered_json operator()(const std::string& text) const { return text; }
    nlohmann::ordered_json operator()(const std::vector<double>& numbers) const {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const double number : numbers) {
        list.push_back(Number(number));
      }
      return list;
    }
    nlohmann::ordered_json operator()(const std::vector<std::uint64_t>& counts) const {
      return counts;
    }
    nlohmann::ordered_json operator()(const std::vector<std::string>& texts) const {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const std::string& text : texts) {
        list.push_back(text);
      }
      return list;
    }
  };
  return std::visit(Visitor{}, value);
}

} // namespace

namespace LatticeJobs {

std::string TableJson(const ReportTable& table, int indent) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const ReportRow& row : table) {
    // Assigning by key means a repeated key keeps its first place and takes the last value.
    json[row.Key] = JsonOf(row.Value);
  }
  // A negative indent prints everything on one line; strings that are not valid UTF-8 make dump
  // throw.
  return json.dump(indent);
}

} // namespace LatticeJobs
