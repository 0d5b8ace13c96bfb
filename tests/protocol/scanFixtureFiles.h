#ifndef SCANFIXTUREFILES_H
#define SCANFIXTUREFILES_H

// Small files the conversion tests serve or convert: a PDF of a few pages
// written by hand, JPEG and TIFF pictures, and stand-in programs on a
// private search path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

// A PDF of `pages` A6 pages, each a filled square at a different place.
inline QByteArray smallPdf(int pages)
{
    QVector<QByteArray> objects;
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(3 + 2 * p) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    for (int p = 0; p < pages; ++p) {
        const QByteArray content = "0 0 0 rg " + QByteArray::number(20 + 30 * p) + " 40 60 60 re f";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 298 420] /Contents " + QByteArray::number(4 + 2 * p)
                       + " 0 R >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QVector<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The bytes of a small picture in the given format ("jpg", "tif").
inline QByteArray pictureBytes(const QString &folder, const QString &format, int width, int height, int shade)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fixture.") + format);
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(shade, 255 - shade, 128));
    cv::rectangle(picture, cv::Point(2, 2), cv::Point(width / 2, height / 2), cv::Scalar(0, 0, 0), -1);
    if (!cv::imwrite(path.toStdString(), picture))
        return QByteArray();
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.remove();
    return bytes;
}

inline QSize pictureSize(const QString &path)
{
    const cv::Mat picture = cv::imread(path.toStdString(), cv::IMREAD_UNCHANGED);
    return picture.empty() ? QSize() : QSize(picture.cols, picture.rows);
}

// A private search path for the conversion programs: stand-in scripts
// written here, and the real programs linked in where a test wants them.
// The process's PATH points here while the object lives.
class programPath
{
public:
    explicit programPath(const QString &folder) : dir(folder), savedPath(qgetenv("PATH"))
    {
        QDir().mkpath(dir);
        qputenv("PATH", dir.toLocal8Bit());
    }
    ~programPath() { qputenv("PATH", savedPath); }

    void script(const QString &name, const QByteArray &body)
    {
        const QString path = QDir(dir).filePath(name);
        writeFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void useReal(const QString &name, const QString &realPath) { QFile::link(realPath, QDir(dir).filePath(name)); }
    // A script that writes its arguments, one a line, to `file`.
    void recorder(const QString &name, const QString &file, const QByteArray &then = QByteArray())
    {
        script(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + file.toLocal8Bit() + "'\n" + then);
    }

private:
    QString dir;
    QByteArray savedPath;
};

inline QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

#endif // SCANFIXTUREFILES_H
