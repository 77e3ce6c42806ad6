#include "cli.h"

#include "balancecli.h"
#include "commandline.h"
#include "copycli.h"
#include "core/horses/horselookup.h"
#include "core/horses/rationhistory.h"
#include "core/nutrition/adequacy.h"
#include "core/stable/changescsv.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "feedscli.h"
#include "gui/app/messages.h"
#include "gui/ration/rationwindow.h"
#include "gui/reports/feedingreport.h"
#include "gui/reports/feedreport.h"
#include "stablecli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>
#include <string_view>

namespace {

// horse.db beside the program; where that folder cannot be written (an installed program), the user's
// application-data folder.
QString defaultDatabasePath() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    // An installed program (under /usr) never keeps data beside itself, even when run by root.
    if (QFileInfo(programFolder).isWritable() && !programFolder.startsWith(QStringLiteral("/usr/")))
        return QDir(programFolder).filePath(QStringLiteral("horse.db"));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    return QDir(dataFolder).filePath(QStringLiteral("horse.db"));
}

constexpr std::string_view kExportFeedReport = "export-feed-report";
constexpr std::string_view kExportFeedingReport = "export-feeding-report";
constexpr std::string_view kExportFeedsCsv = "export-feeds-csv";
constexpr std::string_view kExportFeedsTemplate = "export-feeds-template";
constexpr std::string_view kImportFeedsCsv = "import-feeds-csv";
constexpr std::string_view kExportRationCheck = "export-ration-check";
constexpr std::string_view kExportHistory = "export-history";
constexpr std::string_view kExportStableOverview = "export-stable-overview";
constexpr std::string_view kExportPurchaseList = "export-purchase-list";
constexpr std::string_view kExportBarnSheet = "export-barn-sheet";
constexpr std::string_view kBalanceRation = "balance-ration";
constexpr std::string_view kCopyData = "copy-data";
constexpr std::string_view kExportChanges = "export-changes";

using tavolin::cannotReadMessage;
using tavolin::dataFileMissing;
using tavolin::printError;
using tavolin::shownDatabase;

// Opens the database at `databasePath` read-only, checks its tables and runs `work` on it; a missing or
// unusable file is reported on standard error. Gives the program's exit code.
template <typename Work> int withReadOnlyDatabase(const QString& databasePath, Work work) {
    if (dataFileMissing(databasePath)) {
        printError(QStringLiteral("데이터 파일이 없습니다: %1").arg(shownDatabase(databasePath)));
        return 1;
    }
    try {
        // An older file is migrated in a copy in memory; the file itself is only read.
        auto db = tavolin::openForReading(databasePath.toStdString());
        return work(*db);
    } catch (const tavolin::StoreError& error) {
        tavolin::setMessageHandler({});
        printError(cannotReadMessage(databasePath, QString::fromStdString(error.what())));
        return 1;
    }
}

// Writes the feed nutrient report of the database at `databasePath` to `pdfPath` without opening a window;
// the database is only read. Gives the program's exit code.
int exportFeedReport(const QString& databasePath, const QString& pdfPath) {
    return withReadOnlyDatabase(databasePath, [&](tavolin::Database& db) {
        QString error;
        if (!tavolin::exportFeedReportPdf(db, pdfPath, &error)) {
            printError(error);
            return 1;
        }
        return 0;
    });
}

// Loads the horse that `key` finds (as the search box finds it; a key finding several is refused) into
// a ration window that is never shown, with its saved ration, and requirement, balance and adequacy
// computed with the stage panel's default option, then runs `work` on the window. Ages and stages are
// brought up to today as the program's start does, on a copy in memory: the database file is only read.
// Gives the program's exit code.
template <typename Work> int withLoadedHorse(const QString& databasePath, const QString& key, Work work) {
    return withReadOnlyDatabase(databasePath, [&](tavolin::Database& file) {
        const std::unique_ptr<tavolin::Database> copy = tavolin::copyWithTodaysAges(file);
        tavolin::Database& db = *copy;
        if (tavolin::findHorses(db, key.toStdString()).empty()) {
            printError(
                QStringLiteral("'%1'(으)로 찾은 개체가 없습니다. 마명이나 마번을 확인하십시오.").arg(key));
            return 1;
        }
        // What the window would show in a message box goes to standard error.
        tavolin::setMessageHandler([](const QString& text) { printError(text); });
        tavolin::RationWindow window(db);
        window.firstDisplay();
        window.searchFor(key);
        tavolin::setMessageHandler({});
        if (!window.loadedHorseId())
            return 1;
        return work(window);
    });
}

// Writes the feeding plan of the horse that `key` finds to `pdfPath`.
int exportFeedingReport(const QString& databasePath, const QString& key, const QString& pdfPath) {
    return withLoadedHorse(databasePath, key, [&](tavolin::RationWindow& window) {
        QString error;
        if (!tavolin::exportFeedingReportPdf(window.feedingReportData(), pdfPath, &error)) {
            printError(error);
            return 1;
        }
        return 0;
    });
}

// Writes the ration check of the horse that `key` finds to `csvPath` (UTF-8): every nutrient against its
// requirement and limit, then the checks and the cost.
int exportRationCheck(const QString& databasePath, const QString& key, const QString& csvPath) {
    return withLoadedHorse(databasePath, key, [&](tavolin::RationWindow& window) {
        return tavolin::writeExportFile(tavolin::rationCheckCsv(window.adequacy()), csvPath);
    });
}

// Writes the 사양이력 of the horse that `key` finds (a key finding several is refused, naming them) to
// `csvPath` as UTF-8 CSV, oldest first. The file is only read: an older one is migrated in a copy in memory.
// Gives the program's exit code.
int exportHistory(const QString& databasePath, const QString& key, const QString& csvPath) {
    if (dataFileMissing(databasePath)) {
        printError(QStringLiteral("데이터 파일이 없습니다: %1").arg(shownDatabase(databasePath)));
        return 1;
    }
    std::string csv;
    try {
        const auto db = tavolin::openForReading(databasePath.toStdString());
        const std::vector<tavolin::FoundHorse> found = tavolin::findHorseRecords(*db, key.toStdString());
        if (found.empty()) {
            printError(
                QStringLiteral("'%1'(으)로 찾은 개체가 없습니다. 마명이나 마번을 확인하십시오.").arg(key));
            return 1;
        }
        if (found.size() > 1) {
            printError(QString::fromStdString(tavolin::severalHorsesMessage(key.toStdString(), found)));
            return 1;
        }
        csv = tavolin::historyCsv(tavolin::rationHistory(*db, found.front().id));
    } catch (const tavolin::StoreError& error) {
        printError(cannotReadMessage(databasePath, QString::fromStdString(error.what())));
        return 1;
    }
    return tavolin::writeExportFile(csv, csvPath);
}

// Writes the change log of the database at `databasePath` to `csvPath`, oldest first; the file is only read
// (an older one has no log yet: the header alone). Gives the program's exit code.
int exportChanges(const QString& databasePath, const QString& csvPath) {
    std::string csv;
    const int read = withReadOnlyDatabase(databasePath, [&](tavolin::Database& db) {
        csv = tavolin::changesCsv(tavolin::readChangeLog(db));
        return 0;
    });
    return read != 0 ? read : tavolin::writeExportFile(csv, csvPath);
}

} // namespace

namespace tavolin {

bool exportRequested(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (!argument.starts_with("--"))
            continue;
        for (const std::string_view option :
             {kExportFeedReport, kExportFeedingReport, kExportFeedsCsv, kExportFeedsTemplate, kImportFeedsCsv,
              kExportRationCheck, kExportHistory, kExportStableOverview, kExportPurchaseList,
              kExportBarnSheet, kBalanceRation, kCopyData, kExportChanges})
            if (argument.substr(2).starts_with(option))
                return true;
    }
    return false;
}

std::variant<int, QString> answerCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavolin - 말 사양 관리"));
    addHelpAndVersionOptions(parser);
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("사용할 데이터 파일, 또는 서버의 목장 주소 postgresql://사용자@서버/데이터베이스 "
                       "(기본: 프로그램 폴더의 horse.db, 그 폴더에 쓸 수 없으면 "
                       "~/.local/share/Tavolin/Tavolin/horse.db)"),
        QStringLiteral("FILE"));
    parser.addOption(databaseOption);
    const QCommandLineOption exportOption(
        QString::fromLatin1(kExportFeedReport.data(), kExportFeedReport.size()),
        QStringLiteral("등록 사료 영양소 보고서를 PDF 파일로 저장하고 마칩니다"), QStringLiteral("PDF"));
    parser.addOption(exportOption);
    const QCommandLineOption exportFeedingOption(
        QString::fromLatin1(kExportFeedingReport.data(), kExportFeedingReport.size()),
        QStringLiteral("마명이나 마번 KEY로 찾은 개체의 사양 정보 보고서를 PDF 파일로 저장하고 마칩니다 "
                       "(KEY 다음에 PDF 파일 이름)"),
        QStringLiteral("KEY"));
    parser.addOption(exportFeedingOption);
    const QCommandLineOption exportHistoryOption(
        QString::fromLatin1(kExportHistory.data(), kExportHistory.size()),
        QStringLiteral(
            "마명이나 마번 KEY로 찾은 개체의 사양 이력(저장한 사양마다 한 줄)을 CSV 파일로 저장하고 "
            "마칩니다 (KEY 다음에 CSV 파일 이름)"),
        QStringLiteral("KEY"));
    parser.addOption(exportHistoryOption);
    const QCommandLineOption exportFeedsOption(
        QString::fromLatin1(kExportFeedsCsv.data(), kExportFeedsCsv.size()),
        QStringLiteral("사료 목록 전체를 CSV 파일(UTF-8)로 저장하고 마칩니다 (데이터 파일은 읽기만 합니다)"),
        QStringLiteral("CSV"));
    parser.addOption(exportFeedsOption);
    const QCommandLineOption importFeedsOption(
        QString::fromLatin1(kImportFeedsCsv.data(), kImportFeedsCsv.size()),
        QStringLiteral("CSV 파일의 사료를 사료 목록에 더하고 마칩니다 (새 이름만; 가져올 수 없는 행이 있으면 "
                       "아무것도 저장하지 않고 그 행 번호를 알립니다)"),
        QStringLiteral("CSV"));
    parser.addOption(importFeedsOption);
    const QCommandLineOption feedsTemplateOption(
        QString::fromLatin1(kExportFeedsTemplate.data(), kExportFeedsTemplate.size()),
        QStringLiteral("사료 목록을 가져올 CSV 파일의 서식(머리글)을 저장하고 마칩니다"),
        QStringLiteral("CSV"));
    parser.addOption(feedsTemplateOption);
    const QCommandLineOption exportCheckOption(
        QString::fromLatin1(kExportRationCheck.data(), kExportRationCheck.size()),
        QStringLiteral(
            "마명이나 마번 KEY로 찾은 개체의 사양 점검(영양소별 충족률과 상한, 건물·조사료·칼슘:인·"
            "1회 급여량·전분·사료비)을 CSV 파일로 저장하고 마칩니다 (KEY 다음에 CSV 파일 이름)"),
        QStringLiteral("KEY"));
    parser.addOption(exportCheckOption);
    const QCommandLineOption overviewOption(
        QString::fromLatin1(kExportStableOverview.data(), kExportStableOverview.size()),
        QStringLiteral(
            "모든 말의 마사 현황을 CSV(UTF-8) 또는 XLSX 파일로 저장하고 마칩니다 (파일 이름의 확장자로 "
            "형식을 고릅니다)"),
        QStringLiteral("OUT"));
    parser.addOption(overviewOption);
    const QCommandLineOption purchaseOption(
        QString::fromLatin1(kExportPurchaseList.data(), kExportPurchaseList.size()),
        QStringLiteral(
            "사양이 저장된 모든 말의 사료 구매 목록을 CSV, XLSX 또는 PDF 파일로 저장하고 마칩니다"),
        QStringLiteral("OUT"));
    parser.addOption(purchaseOption);
    const QCommandLineOption barnSheetOption(
        QString::fromLatin1(kExportBarnSheet.data(), kExportBarnSheet.size()),
        QStringLiteral("모든 말의 급여표(1회 급여량)를 PDF 파일로 저장하고 마칩니다"), QStringLiteral("PDF"));
    parser.addOption(barnSheetOption);
    const QCommandLineOption changesOption(
        QString::fromLatin1(kExportChanges.data(), kExportChanges.size()),
        QStringLiteral("누가 언제 무엇을 바꾸었는지(변경 기록)를 오래된 것부터 CSV 파일(UTF-8)로 저장하고 "
                       "마칩니다 (데이터 파일은 읽기만 합니다)"),
        QStringLiteral("CSV"));
    parser.addOption(changesOption);
    const QCommandLineOption balanceOption(
        QString::fromLatin1(kBalanceRation.data(), kBalanceRation.size()),
        QStringLiteral("마명이나 마번 KEY로 찾은 개체의 저장된 사양을 자동 배합해 사료별 현재량과 제안량, "
                       "배합 가능 여부와 그 이유를 CSV 파일로 저장하고 마칩니다 (KEY 다음에 CSV 파일 이름)"),
        QStringLiteral("KEY"));
    parser.addOption(balanceOption);
    const QCommandLineOption objectiveOption(
        QStringLiteral("objective"),
        QStringLiteral(
            "자동 배합의 목표: cost(최소 비용, 모든 사료에 가격이 있을 때) 또는 change(지금 양에서 "
            "가장 적게 바꿈). 주지 않으면 가격이 다 있을 때 최소 비용"),
        QStringLiteral("cost|change"));
    parser.addOption(objectiveOption);
    parser.addPositionalArgument(
        QStringLiteral("OUT"),
        QStringLiteral("사양 정보 보고서(PDF), 사양 점검표(CSV), 사양 이력(CSV)이나 자동 배합 결과(CSV)를 "
                       "저장할 파일"),
        QStringLiteral("[OUT]"));
    const QCommandLineOption createOption(
        QStringLiteral("create-data-file"),
        QStringLiteral(
            "데이터 파일이 없으면 기본 사료와 도움말을 넣어 만들고 마칩니다 (창은 열지 않습니다)"));
    parser.addOption(createOption);
    const QCommandLineOption copyOption(
        QString::fromLatin1(kCopyData.data(), kCopyData.size()),
        QStringLiteral("FROM의 마구간 전체(사료, 개체, 사양, 이력, 체중, 도움말)를 TO로 복사하고 마칩니다. "
                       "FROM과 TO는 데이터 파일이나 서버 주소(postgresql://…)이며, 이미 개체나 사용자의 "
                       "사료가 있는 TO에는 복사하지 않습니다 (FROM 다음에 TO)"),
        QStringLiteral("FROM"));
    parser.addOption(copyOption);
    if (const auto exitCode = readCommandLine(parser, arguments))
        return *exitCode;

    const QString path = parser.isSet(databaseOption) ? parser.value(databaseOption) : defaultDatabasePath();
    if (parser.isSet(createOption))
        return createDataFile(path);
    if (parser.isSet(copyOption)) {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1) {
            printError(QStringLiteral("사용법: tavolin --copy-data FROM TO"));
            return 2;
        }
        return copyData(parser.value(copyOption), rest.first());
    }
    if (parser.isSet(exportOption))
        return exportFeedReport(path, parser.value(exportOption));
    if (parser.isSet(feedsTemplateOption))
        return exportFeedsTemplate(parser.value(feedsTemplateOption));
    if (parser.isSet(exportFeedsOption))
        return exportFeedsCsv(path, parser.value(exportFeedsOption));
    if (parser.isSet(importFeedsOption))
        return importFeedsCsv(path, parser.value(importFeedsOption));
    if (parser.isSet(overviewOption))
        return exportStable(StableExport::Overview, path, parser.value(overviewOption));
    if (parser.isSet(purchaseOption))
        return exportStable(StableExport::PurchaseList, path, parser.value(purchaseOption));
    if (parser.isSet(barnSheetOption))
        return exportStable(StableExport::BarnSheet, path, parser.value(barnSheetOption));
    if (parser.isSet(changesOption))
        return exportChanges(path, parser.value(changesOption));
    if (parser.isSet(exportFeedingOption)) {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1) {
            printError(QStringLiteral("사용법: tavolin --database FILE --export-feeding-report KEY OUT.pdf"));
            return 2;
        }
        return exportFeedingReport(path, parser.value(exportFeedingOption), rest.first());
    }
    if (parser.isSet(exportCheckOption)) {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1) {
            printError(QStringLiteral("사용법: tavolin --database FILE --export-ration-check KEY OUT.csv"));
            return 2;
        }
        return exportRationCheck(path, parser.value(exportCheckOption), rest.first());
    }
    if (parser.isSet(balanceOption)) {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1) {
            printError(QStringLiteral(
                "사용법: tavolin --database FILE --balance-ration KEY OUT.csv [--objective cost|change]"));
            return 2;
        }
        return balanceRationCsv(path, parser.value(balanceOption), rest.first(),
                                parser.value(objectiveOption));
    }
    if (parser.isSet(exportHistoryOption)) {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1) {
            printError(QStringLiteral("사용법: tavolin --database FILE --export-history KEY OUT.csv"));
            return 2;
        }
        return exportHistory(path, parser.value(exportHistoryOption), rest.first());
    }
    if (parser.isSet(objectiveOption)) {
        printError(QStringLiteral("--objective는 --balance-ration과 함께 씁니다 (tavolin --help)"));
        return 2;
    }

    return path;
}

} // namespace tavolin
