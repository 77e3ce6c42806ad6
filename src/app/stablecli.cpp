#include "stablecli.h"
#include "commandline.h"

#include "core/clock.h"
#include "core/stable/stableoverview.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "gui/reports/stablereports.h"
#include "gui/stable/stableexport.h"

#include <QFileInfo>

#include <memory>

namespace tavolin {

namespace {

bool isPdf(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
}

} // namespace

int exportStable(StableExport what, const QString& databasePath, const QString& outPath) {
    const bool pdf = isPdf(outPath);
    const bool sheet = sheetFormatFor(outPath) != SheetFormat::Unknown;
    if ((what == StableExport::BarnSheet && !pdf) || (what == StableExport::Overview && !sheet) ||
        (what == StableExport::PurchaseList && !sheet && !pdf)) {
        printError(what == StableExport::BarnSheet
                       ? QStringLiteral("급여표는 .pdf 파일로 저장합니다: %1").arg(outPath)
                   : what == StableExport::Overview
                       ? QStringLiteral("마사 현황은 .csv 또는 .xlsx 파일로 저장합니다: %1").arg(outPath)
                       : QStringLiteral("사료 구매 목록은 .csv, .xlsx 또는 .pdf 파일로 저장합니다: %1")
                             .arg(outPath));
        return 2;
    }
    if (dataFileMissing(databasePath)) {
        printError(QStringLiteral("데이터 파일이 없습니다: %1").arg(shownDatabase(databasePath)));
        return 1;
    }

    std::vector<OverviewRow> rows;
    std::vector<FeedRecord> catalogue;
    try {
        auto file = openForReading(databasePath.toStdString());
        const std::unique_ptr<Database> copy = copyWithTodaysAges(*file);
        rows = computeStableOverview(*copy, today());
        catalogue = readFeedCatalogue(*copy);
    } catch (const StoreError& error) {
        printError(cannotReadMessage(databasePath, QString::fromStdString(error.what())));
        return 1;
    }

    QString error;
    bool written = false;
    switch (what) {
    case StableExport::Overview:
        written = saveOverviewSheet(rows, outPath, &error);
        break;
    case StableExport::PurchaseList: {
        const PurchaseList list = purchaseList(rows, catalogue);
        written =
            pdf ? exportPurchaseListPdf(list, outPath, &error) : savePurchaseSheet(list, outPath, &error);
        break;
    }
    case StableExport::BarnSheet:
        written = exportBarnSheetPdf(rows, outPath, &error);
        break;
    }
    if (!written) {
        printError(error);
        return 1;
    }
    return 0;
}

} // namespace tavolin
