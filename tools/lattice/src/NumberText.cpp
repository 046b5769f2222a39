/*
 * Converts numbers through their shortest exact decimal text, so the float 0.1f widens to 0.1
 * instead of 0.10000000149011612.
 */
#include "NumberText.h"

#include <charconv>
#include <cstdlib>

std::string NumberText::Shortest(double value) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

double NumberText::DecimalOfFloat(float value) {
  char text[32];
  // One byte is held back for the terminator strtod needs.
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}
