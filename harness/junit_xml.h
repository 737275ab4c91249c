#pragma once
// JUnit XML as the test kit and the benchmark write it: one test suite
// holding one test case, in the form the common readers take (Jenkins'
// junit-10.xsd), with the counts on both levels and the time; and any bytes
// made text that XML can hold.

#include <string>

// PROPERTIES (<property> elements of the suite) and FAILURE (the case's
// <failure> element) are XML already, and each may be empty: with no
// failure the case passed. The names must hold nothing XML reads as markup.
std::string OneCaseJunitXml(const std::string& suite, const std::string& test_case,
                            const std::string& class_name, double seconds,
                            const std::string& properties, const std::string& failure);

// Any bytes as characters XML can hold: each byte that is not part of one
// is written as the text \xNN. With `markup`, the characters that XML
// reads as markup are escaped too, for text and attribute values.
std::string XmlCharacters(const std::string& bytes, bool markup);
