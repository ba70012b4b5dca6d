/*
 * Converts between a parameter's values and the text users see or type. Formatting adds the unit
 * label only to numeric text. Parsing tries the parameter's display texts first, then reads a
 * number with std::from_chars and checks any text left after it.
 */
#include "platform/graphics/controls/ParamText.h"

#include <charconv>
#include <cmath>

#include "platform/IParam.h"

namespace platform {

namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ParamValueText(const IParam& param, double value, bool withLabel) {
  std::string text = param.FormatParamValue(value);
  const std::string_view label = param.Label();
  // A value with its own display text gets no unit label, even when one is asked for.
  if (withLabel && !label.empty() && param.DisplayTextFor(value) == nullptr) {
    text += ' ';
    text += label;
  }
  return text;
}

bool ParseParamText(const IParam& param, std::string_view text, double& value) {
  text = Trim(text);
  if (text.empty()) return false;
  // Display texts are tried before numbers, so a display text that reads as a number wins.
  for (int i = 0; i < param.DisplayTextCount(); ++i) {
    if (EqualIgnoringCase(text, Trim(param.DisplayText(i)))) {
      value = param.DisplayTextValue(i);
      return true;
    }
  }

  // A number: an optional sign, digits with a point or a comma for the decimals, an optional exponent.
  std::string number(text);
  // std::from_chars rejects a leading '+', so it is dropped here; a '-' stays and is read as the
  // sign.
  if (!number.empty() && number.front() == '+') number.erase(0, 1);
  // A comma becomes the decimal point only when there is no point, so "1,5" reads as 1.5. In
  // "1,000.5" the comma stays, parsing stops at it, and the rest then fails as an unknown unit.
  if (number.find('.') == std::string::npos) {
    if (const auto comma = number.find(','); comma != std::string::npos) number[comma] = '.';
  }
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (error != std::errc() || !std::isfinite(parsed)) return false;
  const std::string_view rest =
      Trim(std::string_view(end, static_cast<std::size_t>(number.data() + number.size() - end)));

  // Any rest other than the unit label is accepted only for frequencies: "2.5k" or "2.5 kHz" gives
  // 2500, and "Hz" leaves the number as it is.
  if (!rest.empty() && !EqualIgnoringCase(rest, param.Label())) {
    if (param.Unit() != ParamUnit::Frequency) return false;
    if (EqualIgnoringCase(rest, "k") || EqualIgnoringCase(rest, "khz")) {
      parsed *= 1000.0;
    } else if (!EqualIgnoringCase(rest, "hz")) {
      return false;
    }
  }
  // Negation comes after the kilo scaling and applies to typed numbers only; display-text values
  // have already returned unchanged.
  if (param.HasFlag(NegateDisplayFlag)) parsed = -parsed;
  value = parsed;
  return true;
}

}  // namespace platform
