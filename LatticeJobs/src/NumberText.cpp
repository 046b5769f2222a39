/*
 * Formats numbers as the shortest text that reads back to the same value, in double or float
 * precision, whatever the locale.
 */
#include "NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

std::string NumberText::Shortest(double value) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

// Gives 0.1 for 0.1f, where a plain cast gives 0.10000000149.
double NumberText::DecimalOfFloat(float value) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

std::string NumberText::ForPicture(double value) {
  const double size = std::fabs(value);
  // Beyond float's normal range the cast would overflow or lose digits.
  if (!std::isfinite(value) || size > FLT_MAX || (size < FLT_MIN && value != 0.0)) {
    return Shortest(value);
  }
  char text[32];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof(text), static_cast<float>(value));
  return std::string(text, result.ptr);
}
