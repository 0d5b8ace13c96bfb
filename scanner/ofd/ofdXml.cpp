/*
 * Builds the texts of the five XML files of an OFD package as strings, with fixed tags and only
 * sizes, counts, identifiers and file names filled in. The identifiers follow one scheme across
 * the files: page i is 4i+1 in Document.xml, and its layer, image object and resource are 4i+2,
 * 4i+3 and 4i+4 in Content.xml. 4i+4 is the MultiMedia ID that documentResXml gives Image_(i+1),
 * so each page draws its own picture.
 */
#include "ofdXml.h"

#include <cstdio>
#include <ctime>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char kNamespace[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Six decimals, so 652 becomes "652.000000"; 64 bytes hold any float written this way.
std::string fixed6(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

// A box from the origin: 652 x 923 gives "0 0 652.000000 923.000000".
std::string box(float width, float height)
{
    return "0 0 " + fixed6(width) + " " + fixed6(height);
}

} // namespace

namespace ofdxml {

std::string ofdXml(const std::string &docId, const std::string &creationDate)
{
    std::string xml = kDeclaration;
    xml += std::string("<ofd:OFD ") + kNamespace + " Version=\"1.0\" DocType=\"OFD\">";
    xml += "<ofd:DocBody><ofd:DocInfo>";
    xml += "<ofd:DocID>" + docId + "</ofd:DocID>";
    xml += "<ofd:Creator>OFD Generator Demo</ofd:Creator>";
    xml += "<ofd:CreatorVersion>1.0</ofd:CreatorVersion>";
    xml += "<ofd:CreationDate>" + creationDate + "</ofd:CreationDate>";
    xml += "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    return xml;
}

std::string documentXml(float width, float height, int pageCount)
{
    std::string xml = kDeclaration;
    xml += std::string("<ofd:Document ") + kNamespace + ">";
    xml += "<ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>" + box(width, height)
           + "</ofd:PhysicalBox></ofd:PageArea>";
    xml += "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>";
    xml += "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>";
    // 4n is the highest identifier in use, the last page's resource ID.
    xml += "<ofd:MaxUnitID>" + std::to_string(4 * pageCount) + "</ofd:MaxUnitID></ofd:CommonData>";
    xml += "<ofd:Pages>";
    for (int i = 0; i < pageCount; ++i)
        xml += "<ofd:Page ID=\"" + std::to_string(4 * i + 1) + "\" BaseLoc=\"Pages/Page_"
               + std::to_string(i) + "/Content.xml\"/>\n";
    xml += "</ofd:Pages></ofd:Document>";
    return xml;
}

std::string documentResXml(const std::vector<std::string> &extensions)
{
    std::string xml = kDeclaration;
    xml += std::string("<ofd:Res ") + kNamespace + " BaseLoc=\"Res\"><ofd:MultiMedias>";
    for (size_t i = 0; i < extensions.size(); ++i) {
        // k is the file number, one above the index, matching the Image_k names that
        // buildPackageTree writes.
        const std::string k = std::to_string(i + 1);
        xml += "<ofd:MultiMedia ID=\"" + std::to_string(4 * (i + 1)) + "\" Type=\"Image\">"
               + "<ofd:MediaFile>Image_" + k + "." + extensions[i] + "</ofd:MediaFile></ofd:MultiMedia>\n";
    }
    xml += "</ofd:MultiMedias></ofd:Res>";
    return xml;
}

std::string publicResXml()
{
    return std::string(kDeclaration) + "<ofd:Res " + kNamespace
           + " BaseLoc=\"Res\"><ofd:Fonts></ofd:Fonts><ofd:ColorSpaces></ofd:ColorSpaces></ofd:Res>";
}

std::string contentXml(float width, float height, int base)
{
    const std::string area = box(width, height);
    std::string xml = kDeclaration;
    xml += std::string("<ofd:Page ") + kNamespace + ">";
    xml += "<ofd:Area><ofd:PhysicalBox>" + area + "</ofd:PhysicalBox></ofd:Area>";
    xml += "<ofd:Content><ofd:Layer ID=\"" + std::to_string(base + 2) + "\" Type=\"Body\">";
    // The CTM scales the image to width by height with no offset, the same area as Boundary, so
    // the picture covers the whole page.
    xml += "<ofd:ImageObject ID=\"" + std::to_string(base + 3) + "\" CTM=\"" + fixed6(width) + " 0 0 "
           + fixed6(height) + " 0 0\" Boundary=\"" + area + "\" ResourceID=\"" + std::to_string(base + 4)
           + "\"></ofd:ImageObject>";
    xml += "</ofd:Layer></ofd:Content></ofd:Page>";
    return xml;
}

std::string creationDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's tm instead of a shared static one; tm counts years from 1900
    // and months from 0, hence the additions.
    localtime_r(&now, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace ofdxml
