/*
 * Builds the report by joining strings, and makes arbitrary bytes fit to stand in it.
 * OneCaseJunitXml inserts its arguments unchanged, so text that may hold markup or stray bytes has
 * to go through XmlCharacters first. That function walks the bytes, asking XmlCharacterLength at
 * each position whether a whole character starts there.
 */
#include "harness/junit_xml.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at` that is a character XML can
// hold, or 0.
std::size_t XmlCharacterLength(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  // XML 1.0 allows no control characters below 0x20 except tab, line feed and carriage return.
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  std::size_t length = 0;
  unsigned long code = 0;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and 0xF5 upwards would pass 0x10FFFF,
  // so neither counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC, the euro sign.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Indexed by length, this refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 that
  // three bytes must reach.
  if (code < smallest[length] || code > 0x10FFFF) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

}  // namespace

std::string OneCaseJunitXml(const std::string& suite, const std::string& test_case,
                            const std::string& class_name, double seconds,
                            const std::string& properties, const std::string& failure) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", seconds);
  // The same attributes serve both levels, since the one suite holds the one case.
  const std::string counts = " tests=\"1\" failures=\"" + std::string(failure.empty() ? "0" : "1") +
                             "\" errors=\"0\" time=\"" + time + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" + suite +
                    "\"" + counts + ">\n  <testsuite name=\"" + suite + "\"" + counts +
                    " skipped=\"0\">\n";
  if (!properties.empty()) xml += "    <properties>\n" + properties + "    </properties>\n";
  xml += "    <testcase name=\"" + test_case + "\" classname=\"" + class_name + "\" time=\"" +
         time + "\"";
  xml += failure.empty() ? "/>\n" : ">\n      " + failure + "\n    </testcase>\n";
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

std::string XmlCharacters(const std::string& bytes, bool markup) {
  std::string written;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = XmlCharacterLength(bytes, at);
    if (length == 0) {
      char code[8];
      // The cast keeps a byte such as 0xFF from being sign-extended and printed as more than two
      // digits.
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(bytes[at]));
      written += code;
      // Moves on by one byte only, so what follows a bad lead byte is examined afresh: E2 41 is
      // written as \xE2 and then A.
      ++at;
      continue;
    }
    const char* escaped = nullptr;
    if (markup) {
      // The first byte is enough to test, because longer sequences start at 0xC2 or above and
      // cannot match these ASCII cases.
      switch (bytes[at]) {
        case '&':
          escaped = "&amp;";
          break;
        case '<':
          escaped = "&lt;";
          break;
        case '>':
          escaped = "&gt;";
          break;
        case '"':
          escaped = "&quot;";
          break;
        default:
          break;
      }
    }
    if (escaped != nullptr) {
      written += escaped;
    } else {
      written.append(bytes, at, length);
    }
    at += length;
  }
  return written;
}
