// A PDF of JPEG pages: each page one picture filling it, the JPEG bytes
// embedded as they are (DCTDecode), so a page is never decoded here.
#include "simdocument.h"
#include "simjpegpage.h"

#include <QFile>

#include <vector>

namespace kivsim {

namespace {

constexpr qint64 kChunk = 64 * 1024;

class PdfFile
{
public:
    explicit PdfFile(const QString &path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    bool ok() const { return m_ok; }
    qint64 pos() const { return m_file.pos(); }
    QString error() const { return m_file.errorString(); }

    void write(const QByteArray &bytes)
    {
        if (m_ok && m_file.write(bytes) != bytes.size())
            m_ok = false;
    }

    // Object n begins here.
    void begin(int n)
    {
        if (int(m_offsets.size()) < n + 1)
            m_offsets.resize(size_t(n) + 1, 0);
        m_offsets[size_t(n)] = pos();
        write(QByteArray::number(n) + " 0 obj\n");
    }

    // The page's bytes, streamed from disk in chunks; false when fewer came
    // than its size said (the file changed under us).
    bool copy(const SimServedFile &page, qint64 size)
    {
        if (page.path.isEmpty()) {
            write(page.data);
            return page.data.size() == size;
        }
        QFile in(page.path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        qint64 copied = 0;
        while (m_ok && copied < size) {
            const QByteArray chunk = in.read(qMin(kChunk, size - copied));
            if (chunk.isEmpty())
                return false;
            write(chunk);
            copied += chunk.size();
        }
        return copied == size;
    }

    void finish(int objects)
    {
        const qint64 xref = pos();
        QByteArray table = "xref\n0 " + QByteArray::number(objects + 1) + "\n0000000000 65535 f \n";
        for (int n = 1; n <= objects; ++n)
            table += QByteArray::number(n < int(m_offsets.size()) ? m_offsets[size_t(n)] : 0).rightJustified(10, '0')
                     + " 00000 n \n";
        write(table);
        write("trailer\n<< /Size " + QByteArray::number(objects + 1) + " /Root 1 0 R >>\nstartxref\n"
              + QByteArray::number(xref) + "\n%%EOF\n");
        if (m_ok && !m_file.flush())
            m_ok = false;
        m_file.close();
    }

private:
    QFile m_file;
    bool m_ok = false;
    std::vector<qint64> m_offsets;
};

QByteArray points(int pixels, int dpi)
{
    return QByteArray::number(pixels * 72.0 / dpi, 'f', 2);
}

} // namespace

QString simWritePdf(const QString &path, const QVector<SimServedFile> &pages, int dpi)
{
    const simjpeg::Pages looked = simjpeg::inspectAll(pages);
    if (!looked.error.isEmpty())
        return looked.error;
    if (looked.bytes > simdoc::kMaxBytes)
        return QStringLiteral("the pages hold more than %1 MiB").arg(simdoc::kMaxBytes >> 20);
    const QVector<simjpeg::Info> &infos = looked.infos;

    PdfFile pdf(path);
    if (!pdf.ok())
        return QStringLiteral("%1 not written: %2").arg(path, pdf.error());
    // Objects: 1 catalog, 2 page tree, then for page i: 3i+3 page, 3i+4
    // content, 3i+5 picture.
    pdf.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    pdf.begin(1);
    pdf.write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 * i + 3) + " 0 R ";
    pdf.begin(2);
    pdf.write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>\nendobj\n");

    for (int i = 0; i < pages.size() && pdf.ok(); ++i) {
        const simjpeg::Info &info = infos.at(i);
        const int pageDpi = info.dpi > 0 ? info.dpi : dpi;
        const QByteArray w = points(info.width, pageDpi);
        const QByteArray h = points(info.height, pageDpi);
        const QByteArray picture = QByteArray::number(3 * i + 5);
        pdf.begin(3 * i + 3);
        pdf.write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << /Im0 "
                  + picture + " 0 R >> /ProcSet [/PDF /ImageB /ImageC] >> /Contents "
                  + QByteArray::number(3 * i + 4) + " 0 R >>\nendobj\n");
        const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
        pdf.begin(3 * i + 4);
        pdf.write("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n");
        const qint64 size = pages.at(i).size();
        pdf.begin(3 * i + 5);
        pdf.write("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(info.width) + " /Height "
                  + QByteArray::number(info.height) + " /ColorSpace "
                  + (info.components == 1 ? "/DeviceGray" : "/DeviceRGB")
                  + " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(size) + " >>\nstream\n");
        if (!pdf.copy(pages.at(i), size))
            return QStringLiteral("%1 changed while it was read").arg(pages.at(i).name);
        pdf.write("\nendstream\nendobj\n");
    }
    pdf.finish(3 * pages.size() + 2);
    return pdf.ok() ? QString() : QStringLiteral("%1 not written: %2").arg(path, pdf.error());
}

} // namespace kivsim
