#pragma once
// JUnit XML of one test suite holding one test case, in the form the common
// readers take (Jenkins' junit-10.xsd): the counts on both levels and the
// time, for the test kit's own checks and its benchmark.

#include <cstdio>
#include <string>

// PROPERTIES (<property> elements of the suite) and FAILURE (the case's
// <failure> element) are XML already, and each may be empty: with no
// failure the case passed. The names must hold nothing XML reads as markup.
inline std::string OneCaseJunitXml(const std::string& suite, const std::string& test_case,
                                   const std::string& class_name, double seconds,
                                   const std::string& properties, const std::string& failure) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", seconds);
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
