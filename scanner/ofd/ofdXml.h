#ifndef OFDXML_H
#define OFDXML_H

#include <string>
#include <vector>

// The texts of the five XML files of an OFD package: UTF-8, no whitespace
// between tags, line breaks only after each page entry of Document.xml and
// each image resource of DocumentRes.xml, none at the end.
namespace ofdxml {

std::string ofdXml(const std::string &docId, const std::string &creationDate);
std::string documentXml(float width, float height, int pageCount);
std::string documentResXml(const std::vector<std::string> &extensions);
std::string publicResXml();
std::string contentXml(float width, float height, int base);

// "%04d-%02d-%02dT%02d:%02d:%02d" of the local time now.
std::string creationDateNow();

} // namespace ofdxml

#endif // OFDXML_H
