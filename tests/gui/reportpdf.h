#pragma once

// Reading exported reports back with the poppler tools, for the report tests.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace tavolin::test {

// Output of a poppler tool run on `pdf`; fails the test when the tool fails.
inline QString popplerOutput(const QString& tool, QStringList arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of pages first..last (0: to the end) as `pdftotext -layout` lays it out.
inline QString pdfText(const QString& pdf, int first = 1, int last = 0) {
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                          QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    arguments << pdf << QStringLiteral("-");
    return popplerOutput(QStringLiteral("pdftotext"), arguments);
}

inline int pdfPageCount(const QString& pdf) {
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// A word as pdftotext places it, in points from the top-left corner of its page.
struct PdfWord {
    int page = 0;
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Every word of the file with its box (`pdftotext -bbox`).
inline std::vector<PdfWord> pdfWords(const QString& pdf) {
    const QString html =
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                    QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    static const QRegularExpression pattern(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page "))) {
            ++page;
            continue;
        }
        words.push_back({page, match.captured(5), match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4).toDouble()});
    }
    return words;
}

// Pairs of words on the same page whose boxes overlap, as "first / second".
inline QStringList overlappingWords(const std::vector<PdfWord>& words) {
    QStringList pairs;
    for (std::size_t a = 0; a < words.size(); ++a)
        for (std::size_t b = a + 1; b < words.size(); ++b) {
            const PdfWord& x = words[a];
            const PdfWord& y = words[b];
            if (x.page == y.page && x.left < y.right - 0.5 && y.left < x.right - 0.5 &&
                x.top < y.bottom - 0.5 && y.top < x.bottom - 0.5)
                pairs << x.text + QStringLiteral(" / ") + y.text;
        }
    return pairs;
}

// Copies an exported report into TAVOLIN_SCREENSHOT_DIR, when it is set, for looking at.
inline void keepForLooking(const QString& pdf, const QString& name) {
    const QString folder = qEnvironmentVariable("TAVOLIN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    QFile::remove(target);
    QFile::copy(pdf, target);
}

// `text` without any blanks. pdftotext joins words whose gaps are all alike ("마 명 :" reads "마명:"), so
// short captions are compared this way.
inline QString bare(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The line of `text` that contains `needle`, blanks runs squeezed to one; empty when there is none.
inline QString lineWith(const QString& text, const QString& needle) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            return line.simplified();
    return {};
}

} // namespace tavolin::test
